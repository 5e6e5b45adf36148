#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace propwash {

// How a saved key is stored (game/save/PlayerPrefsSafe.h for the protected and boolean layouts).
enum class KeyForm {
    ProtectedFloat,
    ProtectedInt,
    Bool,       // "T" / "F" under the key; anything else reads false
    BoolArray,  // Bool per element; an element holding neither "T" nor "F" keeps the caller's value
    Date,       // plain text "dd.MM.yyyy HH:mm:ss", local time (base/DateTime.h)
    Text,       // plain text
    PlainFloat  // the store's own float, not protected
};

template <typename Key>
class IndexedKey;

namespace detail {
// Writes literal + index (decimal, no leading zeros) into out and returns its length. A negative index
// is a bug: it would spell "isDayTaskCompleted" + (-1) as the fixed name "isDayTaskCompleted-1", so it
// is logged and written as literal + "#invalid" instead.
std::size_t WriteIndexedName(std::span<char> out, std::string_view literal, int index);
}  // namespace detail

// A saved key's name together with the form it is stored in, so that a key can only be read and
// written the way it is stored: PlayerPrefsSafe::GetInt takes a ProtectedInt, and reading the
// protected float "money" as an integer does not compile. Names are written in the source (the key
// catalogue, game/save/SavedKeys.h) or made by indexing an IndexedKey; a name typed at run time (the
// prefs command) goes through PlayerPrefsSafe::ByName instead. The name is kept inline, so keys are
// constants and an indexed name costs no allocation.
template <KeyForm Form>
class TypedKey {
public:
    static constexpr KeyForm kForm = Form;
    // Room for the longest literal plus "#invalid" and any int index.
    static constexpr std::size_t kCapacity = 40;

    // An empty name: a component whose key is configured later.
    constexpr TypedKey() = default;
    consteval explicit TypedKey(std::string_view name) {
        if (name.size() > kCapacity) throw "saved key name too long";
        for (std::size_t i = 0; i < name.size(); ++i) _chars[i] = name[i];
        _size = static_cast<std::uint8_t>(name.size());
    }

    constexpr std::string_view Name() const { return {_chars, _size}; }
    friend constexpr bool operator==(const TypedKey& a, const TypedKey& b) { return a.Name() == b.Name(); }

private:
    friend class IndexedKey<TypedKey>;

    TypedKey(std::string_view literal, int index)
        : _size(static_cast<std::uint8_t>(detail::WriteIndexedName(_chars, literal, index))) {}

    char _chars[kCapacity]{};
    std::uint8_t _size = 0;
};

using ProtectedFloat = TypedKey<KeyForm::ProtectedFloat>;
using ProtectedInt = TypedKey<KeyForm::ProtectedInt>;
using PlainBool = TypedKey<KeyForm::Bool>;
using PlainDate = TypedKey<KeyForm::Date>;
using PlainString = TypedKey<KeyForm::Text>;
using PlainFloat = TypedKey<KeyForm::PlainFloat>;

}  // namespace propwash
