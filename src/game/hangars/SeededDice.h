#pragma once

#include <cstdint>

#include "game/hangars/LootDice.h"

namespace propwash {

// Dice of their own: the engine generator's algorithm (xorshift128, the same seeding and the same
// mapping onto ranges) in an object, so that each worker of the odds audit rolls independently and
// a seed gives the same openings on every machine.
class SeededDice final : public LootDice {
public:
    explicit SeededDice(std::uint32_t seed);

    int Range(int min, int maxExclusive) override;
    float Between(float min, float maxInclusive) override;

private:
    std::uint32_t Next();

    std::uint32_t _x, _y, _z, _w;
};

}  // namespace propwash
