#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace propwash::server {

// UTF-8 checks for texts that arrive from outside (entry names, passwords, e-mail addresses).
class Utf8 {
public:
    // Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
    static bool IsValid(std::string_view text);
    // Code points in well-formed text (a Cyrillic letter counts one, although it takes two bytes).
    static std::size_t CountCodePoints(std::string_view text);
    // The code points of well-formed text.
    static std::u32string Decode(std::string_view text);
};

}  // namespace propwash::server
