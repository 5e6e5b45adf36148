/*
 * Copies values between a Data record and the key store by walking the record's fields and the key
 * catalogue side by side. A table built on first use pairs each field position with its saved key,
 * and Build, Apply and Reset all go through it. The overloads of ReadInto and WriteFrom then
 * choose the store call from the field's C++ type, while Reset chooses it from the key's form.
 * Fields are matched by counting visits, so the counters must advance even for a field that is
 * skipped.
 */
#include "game/save/CloudRecord.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <type_traits>

#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "prefs/PlayerPrefs.h"

namespace propwash {
namespace {

using platform::PlayerPrefs;

// Record fields whose value the key does not simply mirror.
constexpr std::string_view kLastLoginTimeField = "lastLoginTime";
constexpr std::string_view kLastSaveTimeField = "lastSaveTime";
constexpr std::string_view kIsPlaneBuyedField = "isPlaneBuyed";

using FieldKeys = std::array<const SavedKey*, Data::kFieldCount>;

// Built once, on the first call, and then shared. It keeps the pointers that CloudCarried returns,
// so the catalogue entries must stay in place for as long as the program runs.
const FieldKeys& KeysByField() {
    static const FieldKeys table = [] {
        FieldKeys keys{};
        const std::vector<const SavedKey*> carried = SavedKeys::CloudCarried();
        int index = 0;
        Data record;
        Data::ForEachField(record, [&](std::string_view name, auto&) {
            // The match is by exact text between the visited name and the key's cloudField. A
            // field without a match gets null, and Build, Apply and Reset then pass over it
            // silently, so a misspelled name shows up as a value that is not carried.
            const auto found = std::find_if(carried.begin(), carried.end(),
                                            [name](const SavedKey* key) { return key->cloudField == name; });
            keys[static_cast<std::size_t>(index++)] = found == carried.end() ? nullptr : *found;
        });
        return keys;
    }();
    return table;
}

// For an unindexed key the index is ignored, which lets Reset use one loop for both kinds of key.
std::string KeyName(const SavedKey& key, int index) {
    return key.index == KeyIndex::None ? std::string(key.name) : keys::Indexed(key.name, index);
}

// The record walks the catalogue, so it reaches the keys by their catalogued names; each record field
// has the type of its key's form.
// Reading one value of a key in its form.
void ReadInto(const std::string& name, float& value) { value = PlayerPrefsSafe::ByName::GetFloat(name, 0.0f); }
// The second argument is what a missing number reads as, here 0.
void ReadInto(const std::string& name, int& value) { value = PlayerPrefsSafe::ByName::GetInt(name, 0); }
void ReadInto(const std::string& name, bool& value) { value = PlayerPrefsSafe::ByName::GetBool(name); }
void ReadInto(const std::string& name, std::string& value) { value = PlayerPrefs::GetString(name); }

// Overload choice depends on the exact argument type, so callers pass a real float, int, bool or
// string and not a proxy or a literal.
void WriteFrom(const std::string& name, float value) { PlayerPrefsSafe::ByName::SetFloat(name, value); }
void WriteFrom(const std::string& name, int value) { PlayerPrefsSafe::ByName::SetInt(name, value); }
void WriteFrom(const std::string& name, bool value) { PlayerPrefsSafe::ByName::SetBool(name, value); }
void WriteFrom(const std::string& name, const std::string& value) { PlayerPrefs::SetString(name, value); }

template <class T>
void ReadArray(const SavedKey& key, std::vector<T>& values, int count) {
    values.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // A local is needed because an element of std::vector<bool> is a packed bit and cannot
        // bind to the bool& that ReadInto takes.
        T value{};
        ReadInto(keys::Indexed(key.name, i), value);
        values[static_cast<std::size_t>(i)] = value;
    }
}

template <class T>
void WriteArray(const SavedKey& key, const std::vector<T>& values) {
    // The smaller count wins: 5 values against 3 slots write indexes 0, 1 and 2, while 2 values
    // against 3 slots leave index 2 as it was. An empty array writes nothing.
    const int count = std::min(static_cast<int>(values.size()), SavedKeys::IndexCount(key.index));
    for (int i = 0; i < count; ++i) WriteFrom(keys::Indexed(key.name, i), static_cast<T>(values[static_cast<std::size_t>(i)]));
}

// Plane and hangar arrays take their length from the caller's current content; the other index
// kinds use the catalogue's fixed count.
int BuiltLength(KeyIndex index, int planes, int hangarKinds) {
    if (index == KeyIndex::Plane) return planes;
    if (index == KeyIndex::MoneyHangar) return hangarKinds;
    return SavedKeys::IndexCount(index);
}

// Only the member of value that suits the form is read. Both array and single bools come here one
// slot at a time, with the name already indexed.
void WriteResetValue(const SavedKey& key, const std::string& name, const SavedValue& value) {
    switch (key.form) {
        case KeyForm::ProtectedFloat: PlayerPrefsSafe::ByName::SetFloat(name, static_cast<float>(value.number)); break;
        case KeyForm::ProtectedInt: PlayerPrefsSafe::ByName::SetInt(name, static_cast<int>(value.number)); break;
        case KeyForm::Bool:
        case KeyForm::BoolArray: PlayerPrefsSafe::ByName::SetBool(name, value.flag); break;
        case KeyForm::Date:
        case KeyForm::Text: PlayerPrefs::SetString(name, value.text); break;
        case KeyForm::PlainFloat: PlayerPrefs::SetFloat(name, static_cast<float>(value.number)); break;
    }
}

}  // namespace

const SavedKey* CloudRecord::KeyOfField(int fieldIndex) {
    // The bounds test makes an out-of-range position look like a field without a key.
    if (fieldIndex < 0 || fieldIndex >= Data::kFieldCount) return nullptr;
    return KeysByField()[static_cast<std::size_t>(fieldIndex)];
}

Data CloudRecord::Build(std::vector<bool>& ownership, int hangarKinds, const DateTime& now) {
    Data data;
    const int planes = static_cast<int>(ownership.size());
    int index = 0;
    Data::ForEachField(data, [&](std::string_view name, auto& field) {
        // The counter moves before the null test, so skipping a field does not shift the keys of
        // the fields after it.
        const SavedKey* key = KeyOfField(index++);
        if (key == nullptr) return;  // isGeneralTrialsReloaded: always false
        using Field = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, std::vector<bool>>) {
            if (name == kIsPlaneBuyedField) {
                // The caller's array is both input and output here: it supplies the base, is
                // updated in place, and is then copied into the record.
                PlayerPrefsSafe::GetBoolArray(keys::IsPlaneBuyed, ownership);
                field = ownership;
            } else {
                ReadArray(*key, field, BuiltLength(key->index, planes, hangarKinds));
            }
        } else if constexpr (std::is_same_v<Field, std::vector<int>> || std::is_same_v<Field, std::vector<float>>) {
            ReadArray(*key, field, BuiltLength(key->index, planes, hangarKinds));
        } else {
            ReadInto(std::string(key->name), field);
        }
    });
    // Set after the walk, because the walk has just filled this field with the previously stored
    // time.
    data.lastSaveTime = now.ToText();
    data.isGeneralTrialsReloaded = false;
    return data;
}

void CloudRecord::Apply(const Data& data, const DateTime& now, std::string_view account) {
    // Converted once, so the login and save stamps are identical text.
    const std::string nowText = now.ToText();
    int index = 0;
    Data::ForEachField(data, [&](std::string_view name, const auto& field) {
        const SavedKey* key = KeyOfField(index++);
        if (key == nullptr) return;
        using Field = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, std::vector<bool>> || std::is_same_v<Field, std::vector<int>> ||
                      std::is_same_v<Field, std::vector<float>>) {
            WriteArray(*key, field);
        } else if constexpr (std::is_same_v<Field, std::string>) {
            // The record's own login and save times are not used: this device logged in and took the
            // record now.
            const bool stampedNow = name == kLastLoginTimeField || name == kLastSaveTimeField;
            WriteFrom(std::string(key->name), stampedNow ? nowText : field);
        } else {
            // Single numbers and flags are written unconditionally, so a default left by an absent
            // member replaces the stored value.
            WriteFrom(std::string(key->name), field);
        }
    });
    PlayerPrefsSafe::SetString(keys::LastEmailLogin, account);
}

void CloudRecord::Reset(const DateTime& now, const std::optional<RegistrationValues>& registration) {
    const std::string nowText = now.ToText();
    for (int field = 0; field < Data::kFieldCount; ++field) {
        const SavedKey* key = KeyOfField(field);
        if (key == nullptr || key->reset == CloudReset::NotReset || key->reset == CloudReset::NotCarried) continue;
        if (key->reset == CloudReset::CurrentTime) {
            // Written once under the bare key name, without an index.
            PlayerPrefs::SetString(key->name, nowText);
            continue;
        }
        // The start index can protect leading slots: with resetFirstIndex 1 and a count of 4,
        // slots 1, 2 and 3 are reset and slot 0 is kept.
        for (int i = key->resetFirstIndex; i < SavedKeys::IndexCount(key->index); ++i) {
            WriteResetValue(*key, KeyName(*key, i), key->resetValue);
        }
    }
    // This must follow the loop, which could otherwise put the reset values back over the
    // registration's.
    if (registration) {
        PlayerPrefsSafe::SetDate(keys::PlayerRegisterDate, registration->playerRegisterDate);
        PlayerPrefsSafe::SetInt(keys::NumberOfNewYear, registration->numberOfNewYear);
    }
}

}  // namespace propwash
