/*
 * Forwards the static preference calls to one process-wide store, and supplies the caller's
 * default when the store finds no entry of the asked type.
 */
#include "prefs/PlayerPrefs.h"

#include "prefs/MemoryPreferenceStore.h"

namespace propwash::platform {
namespace {

std::unique_ptr<PreferenceStore>& Installed() {
    // Built on first use, so a call made before Install already finds a working store.
    static std::unique_ptr<PreferenceStore> store = std::make_unique<MemoryPreferenceStore>();
    return store;
}

}  // namespace

PreferenceStore& PlayerPrefs::Store() { return *Installed(); }

std::unique_ptr<PreferenceStore> PlayerPrefs::Install(std::unique_ptr<PreferenceStore> store) {
    if (!store) store = std::make_unique<MemoryPreferenceStore>();
    // The move leaves the slot null until the next line fills it, so nothing may call Store
    // between the two.
    std::unique_ptr<PreferenceStore> previous = std::move(Installed());
    Installed() = std::move(store);
    return previous;
}

void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) { Store().SetInt(key, value); }

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return Store().GetInt(key).value_or(defaultValue);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return Store().GetFloat(key).value_or(defaultValue);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    // Unlike value_or, this builds the default string only when the key is absent or holds another
    // type.
    if (auto text = Store().GetString(key)) return std::move(*text);
    return std::string(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key) { return Store().Has(key); }

void PlayerPrefs::DeleteKey(std::string_view key) { Store().Delete(key); }

bool PlayerPrefs::Save() { return Store().Commit(); }

bool PlayerPrefs::Commit() { return Store().Commit(); }

}  // namespace propwash::platform
