#pragma once

#include "engine/Ref.h"

namespace propwash::platform {

class Collider2D;
class GameObject;
class Rigidbody2D;

// One side's view of a new contact, passed to OnCollisionEnter2D. Transient: keep the Refs, not it.
struct Collision2D {
    Ref<GameObject> gameObject;    // the other collider's object
    Ref<Collider2D> collider;      // the other collider
    Ref<Rigidbody2D> rigidbody;    // the other collider's body (may be empty)
    Ref<Collider2D> otherCollider; // this side's collider
};

}  // namespace propwash::platform
