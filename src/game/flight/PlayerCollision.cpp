/*
 * Turns the first contact of the player's plane into the end of the flight: it frees the body, has
 * the game manager add fire and end the game, then schedules the object's removal. _isdead makes
 * the sequence run once.
 */
#include "game/flight/PlayerCollision.h"

#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
#include "game/flight/GameManager.h"

namespace propwash {

void PlayerCollision::Start() {
    if (platform::GameObject* manager = platform::GameObject::Find("GameManager")) {
        _gameManager = manager->GetComponent<GameManager>();
    }
}

void PlayerCollision::OnCollisionEnter2D(const platform::Collision2D&) {
    if (_isdead) return;
    if (auto* body = GetComponent<platform::Rigidbody2D>()) {
        body->SetKinematic(false);
        body->mass = 1.0f;
    }
    if (_gameManager) {
        _gameManager->CreateFireInPlane(gameObject(), true);
        _gameManager->TheEndGame();
    }
    _isdead = true;
    Destroy(&gameObject(), kWreckSeconds);
}

}  // namespace propwash
