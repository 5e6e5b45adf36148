/*
 * Spells an indexed key's name into the caller's buffer, which must have room for the literal and
 * its suffix; no terminator is written.
 */
#include "game/save/TypedKey.h"

#include <cassert>
#include <charconv>
#include <string>

#include "shared/Log.h"

namespace propwash::detail {

std::size_t WriteIndexedName(std::span<char> out, std::string_view literal, int index) {
    assert(index >= 0 && "saved key index must not be negative");
    const std::string_view suffix = "#invalid";
    const std::size_t room = out.size() - literal.size();
    char* const begin = out.data() + literal.size();
    literal.copy(out.data(), literal.size());
    // With asserts compiled out, a negative index continues here and yields a name such as
    // "experience#invalid".
    if (index < 0) {
        Log::Error("negative index for saved key " + std::string(literal));
        return literal.size() + suffix.copy(begin, room);
    }
    const auto end = std::to_chars(begin, begin + room, index).ptr;
    return static_cast<std::size_t>(end - out.data());
}

}  // namespace propwash::detail
