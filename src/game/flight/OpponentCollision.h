#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

class GameManager;
class OpponentsSpawner;

// An opponent's contacts. Two opponents that touch both vanish at once (the spawner replaces the
// first such pair of a flight); an opponent hit by the player's plane catches fire, falls nose down
// and is removed 10 seconds later. A hit opponent ignores every later contact.
class OpponentCollision : public platform::Component {
public:
    static constexpr float kWreckSeconds = 10.0f;
    static constexpr float kWreckStep = -0.25f;  // degrees per frame

    void Start() override;
    void Update() override;
    void OnCollisionEnter2D(const platform::Collision2D& collision) override;

    bool IsDead() const { return _isdead; }

private:
    void HitByPlayer();

    platform::Ref<OpponentsSpawner> _opponentsSpawner;
    platform::Ref<GameManager> _gameManager;
    bool _isdead = false;
    float _angle = 0.0f;
};

}  // namespace propwash
