#include "game/menu/Plane.h"

namespace propwash {

float Plane::GetMultiplier() const {
    const float divisor = controllAbility * 100.0f;
    if (divisor == 0.0f) return planeMultiplier;
    return planeMultiplier + maxSpeed / divisor;
}

float Plane::GetBoost() {
    if (isReactive) {
        _boost = weight == 0.0f ? 0.0f : power * 1700.0f / weight;
    } else {
        const float divisor = startSpeed * weight;
        _boost = divisor == 0.0f ? 0.0f : power * 0.7355f * 3000.0f / divisor;
    }
    return _boost;
}

}  // namespace propwash
