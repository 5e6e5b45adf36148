/*
 * Produces a repeatable xorshift number sequence from a seed and scales its draws to ranges.
 */
#include "game/hangars/SeededDice.h"

#include <utility>

namespace propwash {

// Each word derives from the one before; the added 1 keeps seed 0 from giving an all-zero state,
// which would yield only zeros.
SeededDice::SeededDice(std::uint32_t seed)
    : _x(seed), _y(_x * 1812433253u + 1u), _z(_y * 1812433253u + 1u), _w(_z * 1812433253u + 1u) {}

std::uint32_t SeededDice::Next() {
    const std::uint32_t t = _x ^ (_x << 11);
    _x = _y;
    _y = _z;
    _z = _w;
    _w = _w ^ (_w >> 19) ^ t ^ (t >> 8);
    return _w;
}

int SeededDice::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Maps 32 bits onto the span: a draw of 2147483648 with span 6 gives 3.
    const std::uint64_t scaled = (static_cast<std::uint64_t>(Next()) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(scaled));
}

float SeededDice::Between(float min, float maxInclusive) {
    if (maxInclusive < min) std::swap(min, maxInclusive);
    const double t = static_cast<double>(Next()) / 4294967295.0;
    return static_cast<float>(static_cast<double>(min) + (static_cast<double>(maxInclusive) - min) * t);
}

}  // namespace propwash
