#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"
#include "game/save/IndexedKey.h"
#include "game/save/TypedKey.h"

namespace propwash {

// How the game's saved state is laid out in the preference store (platform::PlayerPrefs), reached
// through keys typed by their form (game/save/SavedKeys.h), so a key is only read the way it is written.
// Integers and floats are "protected": two integer entries whose keys are SHA-256 digests (no key is
// readable by name), one holding the value's 32-bit pattern masked with `salt`, the other a check
// value `IntHash` of the plain pattern; a value edited outside the game fails the check and reads as
// the caller's default. Booleans are the text "T" / "F" under the key itself; arrays take one entry
// per element under key + index. Dates, texts and plain floats are the store's own entries under the
// key. No value is cached: every call reads the store. Main thread only.
class PlayerPrefsSafe {
public:
    static void SetInt(const ProtectedInt& key, std::int32_t value);
    static std::int32_t GetInt(const ProtectedInt& key, std::int32_t defaultValue = 0);
    static void SetFloat(const ProtectedFloat& key, float value);
    static float GetFloat(const ProtectedFloat& key, float defaultValue = 0.0f);
    // The value entry exists and verifies; a tampered entry counts as absent.
    static bool HasKey(const ProtectedInt& key);
    static bool HasKey(const ProtectedFloat& key);
    // Removes both entries of a protected value.
    static void DeleteKey(const ProtectedInt& key);
    static void DeleteKey(const ProtectedFloat& key);

    static void SetBool(const PlainBool& key, bool value);
    // True only for the exact text "T".
    static bool GetBool(const PlainBool& key);
    static void SetBoolArray(const IndexedKey<PlainBool>& key, const std::vector<bool>& array);
    // Element i becomes true for "T" and false for "F" under key[i]; any other text, or none, leaves it
    // as the caller passed it. Returns the same array.
    static std::vector<bool>& GetBoolArray(const IndexedKey<PlainBool>& key, std::vector<bool>& array);
    // One element of such an array: `defaultValue` when the entry is absent or reads as neither.
    static bool GetBoolAt(const IndexedKey<PlainBool>& key, int index, bool defaultValue);
    // Element i = GetFloat(key[i], 0). Returns the same array.
    static std::span<float> GetFloatArray(const IndexedKey<ProtectedFloat>& key, std::span<float> array);

    // Plain entries: the text under the key, empty when absent.
    static void SetString(const PlainString& key, std::string_view value);
    static std::string GetString(const PlainString& key);
    static bool HasKey(const PlainString& key);
    static void SetDate(const PlainDate& key, std::string_view dateText);
    static std::string GetDate(const PlainDate& key);
    // Days from the date under the key to `now`; a date that is absent or cannot be read lies beyond
    // any number of days (infinity).
    static double DaysSinceDate(const PlainDate& key, const DateTime& now);
    static bool HasKey(const PlainDate& key);
    static void SetPlainFloat(const PlainFloat& key, float value);
    static float GetPlainFloat(const PlainFloat& key, float defaultValue);
    static bool HasKey(const PlainFloat& key);

    // The same layouts under a key name known only at run time, with the form chosen by the caller: for
    // `propwash prefs` and the headless driver's prefs command, which take key names from the user, and
    // for the cloud record, which walks the catalogue's entries.
    struct ByName {
        static void SetInt(std::string_view key, std::int32_t value);
        static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue);
        static void SetFloat(std::string_view key, float value);
        static float GetFloat(std::string_view key, float defaultValue);
        static bool HasKey(std::string_view key);
        static void SetBool(std::string_view key, bool value);
        static bool GetBool(std::string_view key);
    };

    // SHA-256 of the UTF-8 bytes of text as 64 upper-case hexadecimal digits: the store key of a
    // protected entry.
    static std::string StringHash(std::string_view text);
};

}  // namespace propwash
