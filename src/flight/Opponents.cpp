/*
 * Keeps opponents moving at a scene speed derived from the flight speed, and forwards bypass
 * events to the game manager.
 */
#include "flight/Opponents.h"

#include "common/FormatNumsHelper.h"
#include "flight/GameManager.h"
#include "platform/GameObject.h"

namespace propwash {

void Opponents::Update() {
    if (gameManager) speed = SpeedFor(gameManager->currentSpeed);
}

float Opponents::SpeedFor(float flightSpeedKmh) {
    // Equals half the flight speed plus 300: 600 stays 600, 800 becomes 700.
    return FormatNumsHelper::FormatToSceneSpeed(flightSpeedKmh + (flightSpeedKmh - 600.0f) * -0.5f);
}

void Opponents::BypassPlane() {
    if (gameManager) gameManager->BypassedPlane();
}

void Opponents::DestroyOpponents() { Destroy(&gameObject()); }

}  // namespace propwash
