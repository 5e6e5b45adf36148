/*
 * Turns the flight speed into the opponents' shared speed each frame and passes each overtaking on
 * to the flight controller.
 */
#include "game/flight/Opponents.h"

#include "engine/GameObject.h"
#include "game/flight/GameManager.h"
#include "game/rules/FormatNumsHelper.h"

namespace propwash {

void Opponents::Update() {
    if (_links.gameManager) speed = SpeedFor(_links.gameManager->Model().currentSpeed);
}

float Opponents::SpeedFor(float flightSpeedKmh) {
    // Half the distance to 600 is taken off: 800 km/h gives 700, 400 gives 500.
    return FormatNumsHelper::FormatToSceneSpeed(flightSpeedKmh + (flightSpeedKmh - 600.0f) * -0.5f);
}

void Opponents::BypassPlane() {
    if (_links.gameManager) _links.gameManager->BypassedPlane();
}

void Opponents::DestroyOpponents() { Destroy(&gameObject()); }

}  // namespace propwash
