#pragma once

#include "base/Vector.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

class Opponents;

// Flies one opponent straight to the left at the container's speed until x = -20, where it is
// removed. It counts as passed once, when it first crosses the player's line at x = -5; once hit it
// falls forward and down.
class OpponentMoving : public platform::Component {
public:
    static constexpr float kExitX = -20.0f;
    static constexpr float kPlayerX = -5.0f;
    static constexpr float kFallDrop = 1.5f;  // engine units below the straight path per step's target

    void Start() override;
    void FixedUpdate() override;

    void KillPlane() { _isdead = true; }
    void DeletePlane();

    bool IsBypassed() const { return _isBypassed; }
    bool IsDead() const { return _isdead; }
    float Speed() const { return _speed; }

private:
    platform::Vector2 _target;
    float _speed = 0.0f;
    platform::Ref<Opponents> _opponents;
    bool _isdead = false;
    bool _isBypassed = false;
};

}  // namespace propwash
