/*
 * Sorts an opponent's contacts into two outcomes. A touch from another opponent destroys this
 * object and reports to the spawner, while anything else turns it into a burning wreck that Update
 * rotates each unpaused frame. _isdead joins the two halves: it starts the rotation and shuts out
 * further contacts.
 */
#include "game/flight/OpponentCollision.h"

#include "engine/Collision2D.h"
#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
#include "engine/Time.h"
#include "game/flight/GameManager.h"
#include "game/flight/OpponentMoving.h"
#include "game/flight/OpponentsSpawner.h"

namespace propwash {

void OpponentCollision::Start() {
    _angle = transform().localRotation;
    if (platform::GameObject* manager = platform::GameObject::Find("GameManager")) {
        _opponentsSpawner = manager->GetComponent<OpponentsSpawner>();
        _gameManager = manager->GetComponent<GameManager>();
    }
}

void OpponentCollision::OnCollisionEnter2D(const platform::Collision2D& collision) {
    if (_isdead) return;
    const platform::GameObject* other = collision.gameObject.get();
    // The component is looked up through the parents, so a contact with a child object of a plane
    // still counts as an opponent. Each plane destroys only itself here, so a pair vanishes
    // through two callbacks and counts twice in the spawner.
    if (other != nullptr && other->GetComponentInParent<OpponentCollision>() != nullptr) {
        Destroy(&gameObject());
        if (_opponentsSpawner) _opponentsSpawner->OpponentsRespawn();
        return;
    }
    HitByPlayer();
}

void OpponentCollision::HitByPlayer() {
    if (auto* moving = GetComponent<OpponentMoving>()) moving->KillPlane();
    if (auto* body = GetComponent<platform::Rigidbody2D>()) {
        body->SetKinematic(false);
        body->mass = 1.0f;
    }
    if (_gameManager) _gameManager->CreateFireInPlane(gameObject(), false);
    Destroy(&gameObject(), kWreckSeconds);
    _isdead = true;
}

void OpponentCollision::Update() {
    // Frames go on while the flight is paused; the wreck must stand still then.
    if (!_isdead || platform::Time::deltaTime() == 0.0f) return;
    _angle = transform().localRotation + kWreckStep;
    transform().localRotation = _angle;
    while (_angle > 360.0f) _angle -= 360.0f;
}

}  // namespace propwash
