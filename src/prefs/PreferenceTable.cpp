/*
 * Implements a hash index over a dense entry vector. Slots hold positions in _entries, so a lookup
 * probes the slots and then reads the entry. Set and Erase must keep both sides in step: each
 * entry has exactly one slot, and no empty slot may interrupt the way from a key's home to that
 * slot.
 */
#include "prefs/PreferenceTable.h"


namespace propwash::platform {
namespace {

constexpr std::size_t kInitialSlots = 64;

std::uint64_t HashOf(std::string_view key) { return PreferenceKeyHash(key); }

}  // namespace

std::size_t PreferenceTable::FindSlot(std::string_view key, std::uint64_t hash) const {
    if (_slots.empty()) return kNotFound;
    const std::size_t mask = _slots.size() - 1;
    const std::uint32_t tag = Tag(hash);
    for (std::size_t index = Home(hash);; index = (index + 1) & mask) {
        const Slot& slot = _slots[index];
        if (slot.entry == kEmpty) return kNotFound;
        if (slot.tag == tag && _entries[slot.entry].key == key) return index;
    }
}

const PreferenceValue* PreferenceTable::Find(std::string_view key) const { return Find(key, HashOf(key)); }

const PreferenceValue* PreferenceTable::Find(std::string_view key, std::uint64_t hash) const {
    const std::size_t slot = FindSlot(key, hash);
    return slot == kNotFound ? nullptr : &_entries[_slots[slot].entry].value;
}

// Compares no keys, so the caller must know the key has no slot yet and that a free slot exists.
void PreferenceTable::PlaceInFreeSlot(std::uint32_t entry, std::uint64_t hash) {
    const std::size_t mask = _slots.size() - 1;
    std::size_t index = Home(hash);
    while (_slots[index].entry != kEmpty) index = (index + 1) & mask;
    _slots[index] = Slot{entry, Tag(hash)};
}

void PreferenceTable::Grow() {
    // Kept at most three quarters full, so probe runs stay short.
    const std::size_t size = _slots.empty() ? kInitialSlots : _slots.size() * 2;
    _slots.assign(size, Slot{});
    for (std::size_t i = 0; i < _entries.size(); ++i) PlaceInFreeSlot(static_cast<std::uint32_t>(i), _entries[i].hash);
}

void PreferenceTable::Set(std::string_view key, PreferenceValue value) {
    const std::uint64_t hash = HashOf(key);
    const std::size_t slot = FindSlot(key, hash);
    if (slot != kNotFound) {
        _entries[_slots[slot].entry].value = std::move(value);
        return;
    }
    // Counts the entry about to be added: 64 slots take 48 entries, and the 49th (196 > 192)
    // doubles them. An empty table grows here too (4 > 0). Grow must run before push_back, since
    // it places everything in _entries and would give the new entry a second slot.
    if ((_entries.size() + 1) * 4 > _slots.size() * 3) Grow();
    _entries.push_back(Entry{std::string(key), std::move(value), hash});
    PlaceInFreeSlot(static_cast<std::uint32_t>(_entries.size() - 1), hash);
}

bool PreferenceTable::Erase(std::string_view key) {
    std::size_t hole = FindSlot(key, HashOf(key));
    if (hole == kNotFound) return false;
    const std::uint32_t removed = _slots[hole].entry;
    const std::size_t mask = _slots.size() - 1;

    // Backward-shift deletion: pull later members of the probe run into the hole wherever their home
    // slot allows, so that no lookup stops early at the emptied slot.
    for (std::size_t next = (hole + 1) & mask; _slots[next].entry != kEmpty; next = (next + 1) & mask) {
        const std::size_t home = Home(_entries[_slots[next].entry].hash);
        // Masked distances stay right across the wrap. With 64 slots, hole 63 and next 1, a member
        // with home 62 moves (3 < 2 is false), while one with home 0 stays (1 < 2).
        const bool homeAfterHole = ((next - home) & mask) < ((next - hole) & mask);
        if (homeAfterHole) continue;
        _slots[hole] = _slots[next];
        hole = next;
    }
    _slots[hole] = Slot{};

    // Keep the entries dense: the last one takes the removed one's place.
    const std::uint32_t last = static_cast<std::uint32_t>(_entries.size() - 1);
    if (removed != last) {
        // Looked up only now because the shift may have moved this slot, and before the key is
        // moved away.
        const std::size_t lastSlot = FindSlot(_entries[last].key, _entries[last].hash);
        _slots[lastSlot].entry = removed;
        _entries[removed] = std::move(_entries[last]);
    }
    _entries.pop_back();
    return true;
}

}  // namespace propwash::platform
