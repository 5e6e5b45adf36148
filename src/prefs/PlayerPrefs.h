#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "prefs/PreferenceStore.h"

namespace propwash::platform {

// The preference store as the game calls it: a static facade over the installed PreferenceStore (an
// in-memory one until the game installs its file store). Entries keep their type: GetInt of a key that
// holds a float or a string gives the default. Main thread only.
class PlayerPrefs {
public:
    static void SetInt(std::string_view key, std::int32_t value);
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    // An entry of any type exists under key.
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);

    // The game's "write it down now": stores every write so far in one transaction.
    static bool Save();
    // The engine's end-of-frame (and exit) commit; same effect as Save.
    static bool Commit();

    // Replaces the store (nullptr installs a fresh in-memory one) and hands back the previous one.
    // The previous store is not committed here: commit it first if its writes matter.
    static std::unique_ptr<PreferenceStore> Install(std::unique_ptr<PreferenceStore> store);
    static PreferenceStore& Store();
};

}  // namespace propwash::platform
