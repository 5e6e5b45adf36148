/*
 * Steps an opponent towards a target point once per physics step, at the speed its parent
 * container sets. The target is the exit point at the plane's starting height until KillPlane sets
 * the flag; from then on it is recomputed each step, ahead of and below the plane.
 */
#include "game/flight/OpponentMoving.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "game/flight/Opponents.h"

namespace propwash {

void OpponentMoving::Start() {
    _opponents = GetComponentInParent<Opponents>();
    if (_opponents) _speed = _opponents->speed;
    _target = {kExitX, transform().position().y};
}

void OpponentMoving::FixedUpdate() {
    const platform::Vector3 position = transform().position();
    if (!_isBypassed && position.x < kPlayerX) {
        if (_opponents) _opponents->BypassPlane();
        _isBypassed = true;
    }
    if (_isdead) _target = {position.x - _speed, position.y - kFallDrop};
    if (_opponents) _speed = _opponents->speed;
    const platform::Vector2 moved =
        platform::Vector2::MoveTowards(position.xy(), _target, _speed * platform::Time::deltaTime());
    transform().SetPosition({moved.x, moved.y, 0.0f});
    // Exact equality is enough for an unhit plane, because MoveTowards returns the target itself
    // once it is within one step.
    if (moved.x == kExitX) DeletePlane();
}

void OpponentMoving::DeletePlane() { Destroy(&gameObject()); }

}  // namespace propwash
