/*
 * Moves the player's holder vertically: in each unpaused physics step Steer changes the signed
 * speed from the climb input, Move applies it and KeepInBand puts an overshoot back on the edge.
 * Steer's exact comparisons with kTop and kBottom work because KeepInBand assigns those very
 * constants. Once the flight has ended, Move alone lets the holder fall.
 */
#include "game/flight/PlayerMoving.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "game/flight/ClimbInput.h"
#include "game/flight/GameManager.h"
#include "game/flight/UIManager.h"

namespace propwash {

void PlayerMoving::Start() {
    _maxSpeed = _links.gameManager ? _links.gameManager->Model().controllAbility : 0.0f;
    _speed = 0.0f;
}

void PlayerMoving::FixedUpdate() {
    if (_links.uIManager && _links.uIManager->GetPausedStatus()) return;
    const float y = transform().localPosition.y;
    if (_links.gameManager && _links.gameManager->IsTheEnd()) {
        // The wreck falls out of the band: no border check any more.
        if (_speed > -_maxSpeed) _speed -= 0.1f * _maxSpeed;
        Move(y);
        return;
    }
    Steer(ClimbInput::IsHeld(), y);
    if (y >= kBottom) Move(y);
    KeepInBand();
}

void PlayerMoving::Steer(bool climbing, float y) {
    const float step = 0.1f * _maxSpeed;
    if (climbing) {
        if (y == kTop) {
            _speed = 0.0f;
        } else if (y == kBottom) {
            _speed = step;
        } else {
            if (_speed < _maxSpeed) _speed += step;
            // The flight speed changes only between the edges; a plane held against an edge
            // neither climbs nor sinks.
            if (_links.gameManager) _links.gameManager->ChangeSpeed(true);
        }
    } else {
        if (y == kBottom) {
            _speed = 0.0f;
        } else if (y == kTop) {
            // Leaving an edge starts at one step, whatever speed was built up on the way into it.
            _speed = -step;
        } else {
            if (_speed > -_maxSpeed) _speed -= step;
            if (_links.gameManager) _links.gameManager->ChangeSpeed(false);
        }
    }
}

void PlayerMoving::Move(float y) {
    // Towards (x, 4.31) by speed × dt: a rising step stops on the point, a falling one moves away.
    const float distance = platform::Time::deltaTime() * _speed;
    const float toTarget = kClimbTarget - y;
    const float length = std::fabs(toTarget);
    float moved = y;
    // With y at 4.25, a speed of 5 and a step of 0.02 s, the distance 0.1 exceeds the 0.06 left,
    // so the holder lands on 4.31 and KeepInBand sets it to 4.3. The zero test keeps the division
    // below defined.
    if (length <= distance || length == 0.0f) {
        moved = kClimbTarget;
    } else {
        moved = y + toTarget / length * distance;
    }
    transform().localPosition.y = moved;
}

void PlayerMoving::KeepInBand() {
    auto& position = transform().localPosition;
    if (position.y > kTop) {
        position = {kHolderX, kTop, 0.0f};
    } else if (position.y < kBottom) {
        position = {kHolderX, kBottom, 0.0f};
    }
}

}  // namespace propwash
