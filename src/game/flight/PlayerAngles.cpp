/*
 * Rotates the player's plane a little per physics step, choosing between wreck, climb and
 * levelling off in that order. The chosen step goes through Tilt, which adds it to the transform's
 * rotation and keeps the result in _angle for the next decision.
 */
#include "game/flight/PlayerAngles.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "game/flight/ClimbInput.h"
#include "game/flight/GameManager.h"
#include "game/flight/PlayerMoving.h"

namespace propwash {

void PlayerAngles::Start() {
    if (platform::GameObject* manager = platform::GameObject::Find("GameManager")) {
        _gameManager = manager->GetComponent<GameManager>();
    }
}

void PlayerAngles::FixedUpdate() {
    if (platform::Time::timeScale() == 0.0f) return;
    if (_gameManager && _gameManager->IsTheEnd()) {
        Tilt(kWreckStep);
    } else if (ClimbInput::IsHeld() && !HolderAtTop()) {
        // Sums of 0.2 fall short of 7 by a rounding error; the last step only makes up the rest.
        if (_angle < kMaxTilt) Tilt(std::min(kClimbStep, kMaxTilt - _angle));
    } else if (_angle > 0.0f) {
        // The step is capped by the angle that is left: with 0.1° remaining it turns by 0.1° and
        // ends level instead of dipping below.
        Tilt(-std::min(kClimbStep, _angle));
    }
}

void PlayerAngles::Tilt(float degrees) {
    _angle = transform().localRotation + degrees;
    transform().localRotation = _angle;
    while (_angle > 360.0f) _angle -= 360.0f;
    while (_angle < -360.0f) _angle += 360.0f;
}

bool PlayerAngles::HolderAtTop() const {
    const platform::GameObject* holder = gameObject().parent();
    // Exact equality works because PlayerMoving clamps the holder to this same constant.
    return holder != nullptr && holder->transform().localPosition.y == PlayerMoving::kTop;
}

}  // namespace propwash
