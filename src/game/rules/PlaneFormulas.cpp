/*
 * Two stateless calculations that test the divisor before they divide by it.
 */
#include "game/rules/PlaneFormulas.h"

namespace propwash {

float PlaneFormulas::Multiplier(float planeMultiplier, float maxSpeed, float controllAbility) {
    const float divisor = controllAbility * 100.0f;
    if (divisor == 0.0f) return planeMultiplier;
    return planeMultiplier + maxSpeed / divisor;
}

float PlaneFormulas::Boost(bool isReactive, float power, float weight, float speed) {
    // Speed plays no part for a jet: power 20 and weight 1000 give 20 × 1700 / 1000 = 34.
    if (isReactive) return weight == 0.0f ? 0.0f : power * 1700.0f / weight;
    const float divisor = speed * weight;
    return divisor == 0.0f ? 0.0f : power * 0.7355f * 3000.0f / divisor;
}

}  // namespace propwash
