#pragma once

#include "base/Vector.h"
#include "engine/Component.h"

namespace propwash::platform {

enum class RigidbodyType2D { Kinematic, Dynamic };

// A 2D body. Kinematic bodies move only by their velocity or by code setting their transform;
// dynamic ones also fall under gravity (−9.81 units/s² times gravityScale). Either kind reports
// contacts. The body moves its own object; colliders on it and on its children belong to it.
class Rigidbody2D : public Component {
public:
    Rigidbody2D() : Component(PhysicsRole::Body) {}

    RigidbodyType2D bodyType = RigidbodyType2D::Kinematic;
    Vector2 velocity;              // world units per second
    float angularVelocity = 0.0f;  // degrees per second, counter-clockwise
    float gravityScale = 1.0f;
    float mass = 1.0f;             // kept for the game's "dynamic with mass 1"; no response uses it

    bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
    void SetKinematic(bool kinematic) {
        bodyType = kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic;
    }
};

}  // namespace propwash::platform
