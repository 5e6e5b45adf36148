#include "game/flight/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace propwash {

std::string NumberText::Fixed(float value, int decimals) {
    if (!std::isfinite(value)) value = 0.0f;
    decimals = std::clamp(decimals, 0, 6);
    char buffer[64];
    // A float times 10^decimals is exact in a double, so the rounding below is exact too; halves go
    // away from zero (4.25 shows as 4.3).
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(static_cast<double>(value) * scale);
    if (std::fabs(rounded) < 1e15) {
        const auto units = static_cast<long long>(std::fabs(rounded));
        const auto whole = units / static_cast<long long>(scale);
        const auto fraction = units % static_cast<long long>(scale);
        const char* sign = rounded < 0.0 ? "-" : "";
        if (decimals == 0) {
            std::snprintf(buffer, sizeof buffer, "%s%lld", sign, whole);
        } else {
            std::snprintf(buffer, sizeof buffer, "%s%lld.%0*lld", sign, whole, decimals, fraction);
        }
    } else {
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
    }
    return buffer;
}

std::string NumberText::Plain(float value) {
    if (!std::isfinite(value)) value = 0.0f;
    if (value == 0.0f) return "0";
    char buffer[64];
    const bool plainRange = std::fabs(value) < 1e7f && std::fabs(value) >= 1e-4f;
    const auto result = plainRange ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                                   : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace propwash
