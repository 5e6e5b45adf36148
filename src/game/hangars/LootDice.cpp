/*
 * Passes both draws to platform::Random::Range, where whole-number or real arguments decide the
 * kind of draw.
 */
#include "game/hangars/LootDice.h"

#include "engine/Random.h"

namespace propwash {

int EngineDice::Range(int min, int maxExclusive) { return platform::Random::Range(min, maxExclusive); }

float EngineDice::Between(float min, float maxInclusive) { return platform::Random::Range(min, maxInclusive); }

}  // namespace propwash
