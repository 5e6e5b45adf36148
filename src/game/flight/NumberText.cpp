/*
 * Turns floats into label text: Fixed hands over to FixedDecimal, while Plain replaces non-finite
 * input by 0 and then converts.
 */
#include "game/flight/NumberText.h"

#include "game/rules/FixedDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/FloatChars.h"

namespace propwash {

std::string NumberText::Fixed(float value, int decimals) { return FixedDecimal::Format(value, decimals); }

std::string NumberText::Plain(float value) {
    if (!std::isfinite(value)) value = 0.0f;
    // Also catches negative zero, which would otherwise keep its sign.
    if (value == 0.0f) return "0";
    char buffer[64];
    // 9999999 is written out in full; from 1e7 up, or below 1e-4, ToChars chooses the notation.
    const bool plainRange = std::fabs(value) < 1e7f && std::fabs(value) >= 1e-4f;
    const auto result = plainRange ? platform::ToChars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                                   : platform::ToChars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace propwash
