#pragma once

#include <utility>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

class GameManager;
class UIManager;

// Moves the player's holder up and down inside the flight band (y from -4.3 to 4.3) under the climb
// input, every physics step. The vertical speed changes by a tenth of its maximum per step, so a
// climb or a dive takes ten steps to reach full speed. After the crash the holder only falls.
class PlayerMoving : public platform::Component {
public:
    static constexpr float kTop = 4.3f;         // engine units
    static constexpr float kBottom = -4.3f;
    static constexpr float kClimbTarget = 4.31f;  // just above the top, so a climb ends on kTop
    static constexpr float kHolderX = -5.0f;

    void Start() override;
    void FixedUpdate() override;

    float VerticalSpeed() const { return _speed; }  // engine units per second, positive upwards
    float MaxVerticalSpeed() const { return _maxSpeed; }

    struct Links {
        platform::Ref<GameManager> gameManager;
        platform::Ref<UIManager> uIManager;  // its pause stops the plane
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    void Steer(bool climbing, float y);
    void Move(float y);
    void KeepInBand();

    float _maxSpeed = 0.0f;
    float _speed = 0.0f;
    Links _links;
};

}  // namespace propwash
