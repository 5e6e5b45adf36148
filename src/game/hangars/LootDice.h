#pragma once

namespace propwash {

// The random numbers a hangar opening uses. The game draws from the engine's one generator; the odds
// audit gives each worker thread a generator of its own.
class LootDice {
public:
    virtual ~LootDice() = default;
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    virtual int Range(int min, int maxExclusive) = 0;
    // Uniform real between the two bounds, both included.
    virtual float Between(float min, float maxInclusive) = 0;
};

// The engine's generator (platform::Random): what the menu's openings draw from.
class EngineDice final : public LootDice {
public:
    int Range(int min, int maxExclusive) override;
    float Between(float min, float maxInclusive) override;
};

}  // namespace propwash
