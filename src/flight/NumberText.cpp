/*
 * Turns floats into text, with a set number of decimals or in shortest form; NaN and infinities
 * are written as zero.
 */
#include "flight/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace propwash {

std::string NumberText::Fixed(float value, int decimals) {
    if (!std::isfinite(value)) value = 0.0f;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
    std::string text(buffer);
    // "-0.0": a tiny negative value rounds to zero; show it as zero.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string NumberText::Plain(float value) {
    if (!std::isfinite(value)) value = 0.0f;
    // Also catches -0.0f, which to_chars would write as "-0".
    if (value == 0.0f) return "0";
    char buffer[64];
    const bool plainRange = std::fabs(value) < 1e7f && std::fabs(value) >= 1e-4f;
    // With no precision given, to_chars writes the fewest digits that read back as the same float:
    // 0.1f gives "0.1".
    const auto result = plainRange ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                                   : std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars adds no terminating null, so result.ptr marks the end.
    return std::string(buffer, result.ptr);
}

}  // namespace propwash
