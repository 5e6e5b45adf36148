/*
 * Escapes byte by byte, so the result can be up to four times as long as the input.
 */
#include "server/core/LogText.h"

namespace propwash::server {

std::string LogText::Printable(std::string_view outside) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string printable;
    printable.reserve(outside.size());
    for (char c : outside) {
        const auto byte = static_cast<unsigned char>(c);
        // Escaping the backslash keeps a typed \x0a (written \x5cx0a) distinct from a real line
        // feed.
        if (byte < 0x20 || byte == 0x7f || c == '\\') {
            printable += "\\x";
            printable += kHex[byte >> 4];
            printable += kHex[byte & 0xf];
        } else {
            printable += c;
        }
    }
    return printable;
}

}  // namespace propwash::server
