#pragma once

#include "prefs/PreferenceStore.h"
#include "prefs/PreferenceTable.h"

namespace propwash::platform {

// A preference store that lives in memory only: the default before a file store is installed, the
// store of tests, and the read copy the SQLite store serves from. Commit has nothing to do.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    bool Has(std::string_view key) const override;
    std::optional<PreferenceType> TypeOf(std::string_view key) const override;
    std::optional<std::int32_t> GetInt(std::string_view key) const override;
    std::optional<float> GetFloat(std::string_view key) const override;
    std::optional<std::string> GetString(std::string_view key) const override;
    std::pair<std::optional<std::int32_t>, std::optional<std::int32_t>> GetIntPair(
        const PreferenceKey& first, const PreferenceKey& second) const override;

    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void Delete(std::string_view key) override;

    std::vector<PreferenceEntry> Entries() const override;
    bool Commit() override { return true; }

    // Puts a value as it is, of its own type (used when loading a store file).
    void Set(std::string_view key, PreferenceValue value);
    // The value stored under the key, or null.
    const PreferenceValue* Find(std::string_view key) const { return _entries.Find(key); }
    std::size_t Size() const { return _entries.Size(); }

private:
    PreferenceTable _entries;
};

}  // namespace propwash::platform
