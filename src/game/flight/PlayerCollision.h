#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

class GameManager;

// Ends the flight on the player's plane's first contact: the plane starts to fall, catches fire and
// is removed 10 seconds later. Every later contact is ignored.
class PlayerCollision : public platform::Component {
public:
    static constexpr float kWreckSeconds = 10.0f;

    void Start() override;
    void OnCollisionEnter2D(const platform::Collision2D& collision) override;

    bool IsDead() const { return _isdead; }

private:
    platform::Ref<GameManager> _gameManager;
    bool _isdead = false;
};

}  // namespace propwash
