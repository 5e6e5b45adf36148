#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "prefs/PreferenceStore.h"

namespace propwash::platform {

// The in-memory map under the preference stores: text key -> typed value. Open addressing with linear
// probing over a power-of-two slot array (a lookup is one hash, a mask and usually one key comparison,
// with no division), entries kept densely for listing. Every protected read makes two lookups here, so
// this is the hot path of saved-state access. Pointers returned by Find are valid until the next Set or
// Erase.
class PreferenceTable {
public:
    struct Entry {
        std::string key;
        PreferenceValue value;
        std::uint64_t hash;
    };

    const PreferenceValue* Find(std::string_view key) const;
    // hash: PreferenceKeyHash(key), computed by a caller that looks the key up often.
    const PreferenceValue* Find(std::string_view key, std::uint64_t hash) const;
    void Set(std::string_view key, PreferenceValue value);
    // False when there was nothing under key.
    bool Erase(std::string_view key);

    std::size_t Size() const { return _entries.size(); }
    // In no particular order.
    const std::vector<Entry>& Entries() const { return _entries; }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    struct Slot {
        std::uint32_t entry = kEmpty;  // index into _entries
        std::uint32_t tag = 0;         // high half of the key's hash: most mismatches end here
    };

    // The slot holding key, or kNotFound.
    std::size_t FindSlot(std::string_view key, std::uint64_t hash) const;
    void PlaceInFreeSlot(std::uint32_t entry, std::uint64_t hash);
    void Grow();
    std::size_t Home(std::uint64_t hash) const { return static_cast<std::size_t>(hash) & (_slots.size() - 1); }

    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
    static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

    std::vector<Slot> _slots;
    std::vector<Entry> _entries;
};

}  // namespace propwash::platform
