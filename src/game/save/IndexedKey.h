#pragma once

#include <string_view>

#include "game/save/TypedKey.h"

namespace propwash {

// The index an indexed key takes; None for a fixed name.
enum class KeyIndex { None, Plane, HangarOffer, MoneyHangar, DayTask, WeekTask, DayTrial, GeneralTrial };

// A family of saved keys, one per plane or slot: the literal followed by the index in decimal, no
// separator, no leading zeros (keys::Experience[12] is the protected float "experience12").
template <typename Key>
class IndexedKey {
public:
    consteval IndexedKey(std::string_view literal, KeyIndex index) : _literal(literal), _index(index) {
        if (literal.size() + 11 > Key::kCapacity) throw "indexed key literal too long";
    }

    Key operator[](int index) const { return Key(_literal, index); }
    constexpr std::string_view Literal() const { return _literal; }
    constexpr KeyIndex Index() const { return _index; }

private:
    std::string_view _literal;
    KeyIndex _index;
};

}  // namespace propwash
