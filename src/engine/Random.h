#pragma once

#include <cstdint>

namespace propwash::platform {

// The game's one random generator (xorshift128), seeded from the system until InitState sets it.
// Deterministic for a given seed on every machine. Main thread only.
class Random {
public:
    static void InitState(std::uint32_t seed);
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    static int Range(int min, int maxExclusive);
    // Uniform real in [min, maxInclusive] (either order of bounds).
    static float Range(float min, float maxInclusive);
    static float value();  // [0, 1]
    static std::uint32_t NextUInt();
};

}  // namespace propwash::platform
