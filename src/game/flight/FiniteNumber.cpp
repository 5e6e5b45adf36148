/*
 * Replaces NaN and the infinities with finite floats.
 */
#include "game/flight/FiniteNumber.h"

#include <cmath>
#include <limits>

namespace propwash {

float FiniteNumber::Clamp(float value, float fallback) {
    // NaN compares false below, so it is caught first; the recursion goes one level deep.
    if (std::isnan(value)) return std::isnan(fallback) ? 0.0f : Clamp(fallback);
    constexpr float largest = std::numeric_limits<float>::max();
    if (value > largest) return largest;
    if (value < -largest) return -largest;
    return value;
}

}  // namespace propwash
