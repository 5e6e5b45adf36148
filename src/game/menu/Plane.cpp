/*
 * Both derived flight values come from the template's current fields, with the arithmetic left to
 * PlaneFormulas.
 */
#include "game/menu/Plane.h"

#include "game/rules/PlaneFormulas.h"

namespace propwash {

float Plane::GetMultiplier() const { return PlaneFormulas::Multiplier(planeMultiplier, maxSpeed, controllAbility); }

float Plane::GetBoost() {
    // Recomputed on every call, so changed fields take effect at once.
    _boost = PlaneFormulas::Boost(isReactive, power, weight, startSpeed);
    return _boost;
}

}  // namespace propwash
