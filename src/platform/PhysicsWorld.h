#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "platform/Collision2D.h"

namespace propwash::platform {

class Collider2D;
class Rigidbody2D;

// 2D bodies and contacts, stepped by the engine. Bodies move (dynamic: gravity and velocity;
// kinematic: velocity only); then every pair of colliders on active objects, from different bodies
// with at least one body between them, is tested for overlap (boxes turn with their objects).
// A pair that overlaps now and did not in the previous step is a new contact. There is no
// collision response: bodies pass through each other, as the game needs nothing more.
class PhysicsWorld {
public:
    static constexpr float kGravity = -9.81f;  // world units per second squared, along y

    struct Contact {
        Collider2D* a;
        Collider2D* b;
    };

    void Register(Collider2D& collider);
    void Register(Rigidbody2D& body);
    void Unregister(const Collider2D& collider);
    void Unregister(const Rigidbody2D& body);
    void DropDead();  // forgets components the engine is about to free

    void MoveBodies(float dt);
    // The contacts that began in this step, in a stable order (older colliders first).
    std::vector<Contact> FindNewContacts();

    int colliderCount() const { return static_cast<int>(_colliders.size()); }

private:
    std::vector<Collider2D*> _colliders;
    std::vector<Rigidbody2D*> _bodies;
    std::set<std::pair<std::uint64_t, std::uint64_t>> _touching;  // instance ids, smaller first
};

}  // namespace propwash::platform
