#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Collider2D.h"
#include "engine/Collision2D.h"

namespace propwash::platform {

class Rigidbody2D;

// 2D bodies and contacts, stepped by the engine. Bodies move (dynamic: gravity and velocity;
// kinematic: velocity only); then every pair of colliders on active objects, from different bodies
// with at least one body between them, is tested for overlap (boxes turn with their objects).
// A pair that overlaps now and did not in the previous step is a new contact. There is no
// collision response: bodies pass through each other, as the game needs nothing more.
// Each step places every collider once (one walk up its transform chain) and sweeps them along x,
// so only colliders whose x ranges meet are compared.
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
    // An object moved to another parent: its colliders may now belong to another body.
    void OnHierarchyChanged();

    void MoveBodies(float dt);
    // The contacts that began in this step, in a stable order (older colliders first). The list is
    // reused: it holds until the next call.
    const std::vector<Contact>& FindNewContacts();

    int colliderCount() const { return static_cast<int>(_colliders.size()); }

private:
    struct Entry {
        Collider2D* collider;
        const Rigidbody2D* body;
        Collider2D::WorldShape shape;
    };
    // A touching pair by instance ids, smaller first.
    struct Pair {
        std::uint64_t first;
        std::uint64_t second;
        friend bool operator<(const Pair& x, const Pair& y) {
            return x.first != y.first ? x.first < y.first : x.second < y.second;
        }
        friend bool operator==(const Pair&, const Pair&) = default;
    };
    struct Touch {
        Pair key;
        Contact contact;
    };

    // A collider's body (null: none). It changes only when a body comes or goes above the collider
    // or an object changes parents, so it is looked up again only then.
    struct BodyLink {
        const Rigidbody2D* body = nullptr;
        bool known = false;
    };

    const Rigidbody2D* BodyOf(std::size_t colliderIndex);
    void CollectEntries();
    void SweepForTouches();

    std::vector<Collider2D*> _colliders;
    std::vector<BodyLink> _bodyLinks;  // in _colliders order
    std::vector<Rigidbody2D*> _bodies;
    std::vector<Pair> _touching;  // the previous step's, sorted

    // Scratch lists kept between steps so that a step allocates nothing once they have grown.
    std::vector<Entry> _entries;
    std::vector<std::pair<float, std::uint32_t>> _sweepOrder;  // (minX, entry index), sorted
    std::vector<Touch> _touchesNow;
    std::vector<Contact> _began;
};

}  // namespace propwash::platform
