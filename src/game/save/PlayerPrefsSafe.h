#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace propwash {

// How the game's saved state is laid out in the preference store (platform::PlayerPrefs).
// Integers and floats are "protected": two integer entries whose keys are SHA-256 digests (no key is
// readable by name), one holding the value's 32-bit pattern masked with `salt`, the other a check
// value `IntHash` of the plain pattern; a value edited outside the game fails the check and reads as
// the caller's default. Booleans are the text "T" / "F" under the key itself; arrays take one entry
// per element under key + index. No value is cached: every call reads the store. Main thread only.
class PlayerPrefsSafe {
public:
    static void SetInt(std::string_view key, std::int32_t value);
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    // The value entry exists and verifies; a tampered entry counts as absent. Protected entries only.
    static bool HasKey(std::string_view key);
    // Removes both entries of a protected value; plain boolean entries are not touched.
    static void DeleteKey(std::string_view key);

    static void SetBool(std::string_view key, bool value);
    // True only for the exact text "T".
    static bool GetBool(std::string_view key);
    static void SetBoolArray(std::string_view key, const std::vector<bool>& array);
    // Element i becomes true for "T" and false for "F" under key + i; any other text, or none, leaves it
    // as the caller passed it. Returns the same array.
    static std::vector<bool>& GetBoolArray(std::string_view key, std::vector<bool>& array);
    // Element i = GetFloat(key + i, 0). Returns the same array.
    static std::span<float> GetFloatArray(std::string_view key, std::span<float> array);

    // SHA-256 of the UTF-8 bytes of text as 64 upper-case hexadecimal digits: the store key of a
    // protected entry.
    static std::string StringHash(std::string_view text);
};

}  // namespace propwash
