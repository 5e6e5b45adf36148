/*
 * Keeps preferences in one in-memory table, where each value is a variant that remembers the type
 * it was stored with. The typed setters all go through Set, and the getters answer only if the
 * stored type is the one asked for. A missing key and a value of another type therefore both give
 * nullopt; Has and TypeOf tell them apart.
 */
#include "prefs/MemoryPreferenceStore.h"

#include <algorithm>

namespace propwash::platform {

namespace {

// Null stands for a key that was not found. Nothing is converted: a stored float 3.0 is not read
// as the integer 3.
std::optional<std::int32_t> AsInt(const PreferenceValue* value) {
    if (value == nullptr) return std::nullopt;
    if (const auto* number = std::get_if<std::int32_t>(value)) return *number;
    return std::nullopt;
}

}  // namespace


bool MemoryPreferenceStore::Has(std::string_view key) const { return _entries.Find(key) != nullptr; }

std::optional<PreferenceType> MemoryPreferenceStore::TypeOf(std::string_view key) const {
    const PreferenceValue* value = _entries.Find(key);
    if (value == nullptr) return std::nullopt;
    // Relies on PreferenceType listing its values in the order of the variant's alternatives;
    // reordering only one of them would report wrong types.
    return static_cast<PreferenceType>(value->index());
}

std::optional<std::int32_t> MemoryPreferenceStore::GetInt(std::string_view key) const {
    return AsInt(_entries.Find(key));
}

std::pair<std::optional<std::int32_t>, std::optional<std::int32_t>> MemoryPreferenceStore::GetIntPair(
    const PreferenceKey& first, const PreferenceKey& second) const {
    // Passes on the hash each key carries, so it has to agree with the key's text.
    return {AsInt(_entries.Find(first.text, first.hash)), AsInt(_entries.Find(second.text, second.hash))};
}

std::optional<float> MemoryPreferenceStore::GetFloat(std::string_view key) const {
    const PreferenceValue* value = _entries.Find(key);
    if (value == nullptr) return std::nullopt;
    if (const auto* number = std::get_if<float>(value)) return *number;
    return std::nullopt;
}

std::optional<std::string> MemoryPreferenceStore::GetString(std::string_view key) const {
    const PreferenceValue* value = _entries.Find(key);
    if (value == nullptr) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(value)) return *text;
    return std::nullopt;
}

void MemoryPreferenceStore::Set(std::string_view key, PreferenceValue value) { _entries.Set(key, std::move(value)); }

void MemoryPreferenceStore::SetInt(std::string_view key, std::int32_t value) { Set(key, PreferenceValue(value)); }

void MemoryPreferenceStore::SetFloat(std::string_view key, float value) { Set(key, PreferenceValue(value)); }

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
    // Names the string type because a string_view does not convert to std::string implicitly.
    Set(key, PreferenceValue(std::in_place_type<std::string>, value));
}

void MemoryPreferenceStore::Delete(std::string_view key) { _entries.Erase(key); }

std::vector<PreferenceEntry> MemoryPreferenceStore::Entries() const {
    std::vector<PreferenceEntry> entries;
    entries.reserve(_entries.Size());
    for (const PreferenceTable::Entry& entry : _entries.Entries()) entries.push_back(PreferenceEntry{entry.key, entry.value});
    // Sorting makes the result independent of the table's own order.
    std::sort(entries.begin(), entries.end(),
              [](const PreferenceEntry& a, const PreferenceEntry& b) { return a.key < b.key; });
    return entries;
}

}  // namespace propwash::platform
