#include "engine/Random.h"

#include <random>
#include <utility>

namespace propwash::platform {
namespace {

// xorshift128 (Marsaglia), seeded the way the common engines seed it: a small linear generator
// spreads one 32-bit seed over the four words.
struct Xorshift128 {
    std::uint32_t x, y, z, w;

    void Seed(std::uint32_t seed) {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    std::uint32_t Next() {
        std::uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};

Xorshift128& Generator() {
    static Xorshift128 generator = [] {
        Xorshift128 seeded{};
        seeded.Seed(std::random_device{}());
        return seeded;
    }();
    return generator;
}

}  // namespace

void Random::InitState(std::uint32_t seed) { Generator().Seed(seed); }

std::uint32_t Random::NextUInt() { return Generator().Next(); }

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Multiply-shift maps 32 random bits onto the span without the modulo's bias towards low values.
    std::uint64_t scaled = (static_cast<std::uint64_t>(NextUInt()) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(scaled));
}

float Random::value() { return static_cast<float>(static_cast<double>(NextUInt()) / 4294967295.0); }

float Random::Range(float min, float maxInclusive) {
    if (maxInclusive < min) std::swap(min, maxInclusive);
    double t = static_cast<double>(NextUInt()) / 4294967295.0;
    return static_cast<float>(static_cast<double>(min) + (static_cast<double>(maxInclusive) - min) * t);
}

}  // namespace propwash::platform
