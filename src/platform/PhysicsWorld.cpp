/*
 * Moves bodies and finds the collider pairs that have started to overlap. FindNewContacts takes
 * the world shape of each enabled collider, sorts the shapes along x, runs the overlap tests on
 * the pairs that remain and compares the result with the id pairs kept from its previous call. It
 * reads placements as they stand, so MoveBodies has to run first for a step's motion to count.
 * Components are held as raw pointers and must be removed before they are freed.
 */
#include "platform/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Collider2D.h"
#include "platform/Rigidbody2D.h"
#include "platform/Transform.h"

namespace propwash::platform {
namespace {

struct Projection {
    float min;
    float max;
};

// The axis must have unit length, because a circle's radius is added unscaled: centre at 3 along
// the axis and radius 1 give [2, 4].
Projection Project(const Collider2D::WorldShape& shape, Vector2 axis) {
    if (shape.isCircle) {
        float c = Vector2::Dot(shape.center, axis);
        return {c - shape.radius, c + shape.radius};
    }
    Projection p{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
    for (const Vector2& corner : shape.corners) {
        float d = Vector2::Dot(corner, axis);
        p.min = std::min(p.min, d);
        p.max = std::max(p.max, d);
    }
    return p;
}

// Separated along axis (touching edges do not count as a contact).
bool SeparatedAlong(const Collider2D::WorldShape& a, const Collider2D::WorldShape& b, Vector2 axis) {
    float length = axis.magnitude();
    // A circle centred exactly on a corner gives a zero axis, which has no direction to divide
    // out. It proves no gap, so the other axes decide.
    if (length == 0.0f) return false;
    axis = axis / length;
    Projection pa = Project(a, axis);
    Projection pb = Project(b, axis);
    return pa.max <= pb.min || pb.max <= pa.min;
}

// The modulo closes the outline from the last corner back to the first. Normals keep the edge's
// length, as SeparatedAlong normalises them.
void AddEdgeNormals(const Collider2D::WorldShape& shape, std::vector<Vector2>& axes) {
    std::size_t n = shape.corners.size();
    for (std::size_t i = 0; i < n; ++i) {
        Vector2 edge = shape.corners[(i + 1) % n] - shape.corners[i];
        axes.push_back({-edge.y, edge.x});
    }
}

Vector2 ClosestCorner(const Collider2D::WorldShape& polygon, Vector2 point) {
    Vector2 best = polygon.corners.front();
    float bestDistance = std::numeric_limits<float>::max();
    for (const Vector2& corner : polygon.corners) {
        float d = Vector2::Distance(corner, point);
        if (d < bestDistance) {
            bestDistance = d;
            best = corner;
        }
    }
    return best;
}

// Separating axis test: one axis with a gap proves the shapes apart. Edge normals are not enough
// for a circle near a corner. With a box corner at (1, 1) and a circle of radius 1 at (1.8, 1.8),
// the x and y ranges overlap, yet the distance is about 1.13, and only the axis through the corner
// shows the gap.
bool Overlap(const Collider2D::WorldShape& a, const Collider2D::WorldShape& b) {
    if (a.maxX <= b.minX || b.maxX <= a.minX || a.maxY <= b.minY || b.maxY <= a.minY) return false;
    if (a.isCircle && b.isCircle) return Vector2::Distance(a.center, b.center) < a.radius + b.radius;
    std::vector<Vector2> axes;
    if (!a.isCircle) AddEdgeNormals(a, axes);
    if (!b.isCircle) AddEdgeNormals(b, axes);
    // Two circles have returned above, so the other shape is a polygon here and has corners to
    // search.
    if (a.isCircle) axes.push_back(a.center - ClosestCorner(b, a.center));
    if (b.isCircle) axes.push_back(b.center - ClosestCorner(a, b.center));
    for (const Vector2& axis : axes) {
        if (SeparatedAlong(a, b, axis)) return false;
    }
    return true;
}

}  // namespace

void PhysicsWorld::Register(Collider2D& collider) { _colliders.push_back(&collider); }

// Duplicates are not filtered: a body registered twice would move twice per step.
void PhysicsWorld::Register(Rigidbody2D& body) { _bodies.push_back(&body); }

void PhysicsWorld::Unregister(const Collider2D& collider) { std::erase(_colliders, &collider); }

void PhysicsWorld::Unregister(const Rigidbody2D& body) { std::erase(_bodies, &body); }

// Reads _dead through the pointers, so it must run while the components still exist.
void PhysicsWorld::DropDead() {
    std::erase_if(_colliders, [](const Collider2D* collider) { return collider->_dead; });
    std::erase_if(_bodies, [](const Rigidbody2D* body) { return body->_dead; });
}

void PhysicsWorld::MoveBodies(float dt) {
    for (Rigidbody2D* body : _bodies) {
        if (!body->isActiveAndEnabled()) continue;
        // Velocity changes before position does, so a body at rest with gravityScale 1 and dt 0.1
        // reaches -0.981 and already falls 0.0981 in this step.
        if (body->bodyType == RigidbodyType2D::Dynamic) body->velocity.y += kGravity * body->gravityScale * dt;
        Transform& placement = body->transform();
        if (body->velocity.x != 0.0f || body->velocity.y != 0.0f) {
            // Velocity is in world axes, so the move goes through the world position; added to
            // localPosition, it would be bent by a turned or flipped parent.
            placement.SetPosition(placement.position() + Vector3(body->velocity * dt));
        }
        if (body->angularVelocity != 0.0f) placement.localRotation += body->angularVelocity * dt;
    }
}

std::vector<PhysicsWorld::Contact> PhysicsWorld::FindNewContacts() {
    struct Entry {
        Collider2D* collider;
        const Rigidbody2D* body;
        Collider2D::WorldShape shape;
    };
    std::vector<Entry> entries;
    entries.reserve(_colliders.size());
    for (Collider2D* collider : _colliders) {
        if (!collider->isActiveAndEnabled()) continue;
        entries.push_back({collider, collider->attachedRigidbody(), collider->ComputeWorldShape()});
    }
    // Sweep along x: only shapes whose x ranges meet are tested.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.shape.minX < b.shape.minX; });

    std::set<std::pair<std::uint64_t, std::uint64_t>> touching;
    std::vector<Contact> began;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The sort lets the loop stop early: if shape i spans 0 to 2, the first shape starting at
        // 2 or later ends it, as those after it start no earlier.
        for (std::size_t j = i + 1; j < entries.size() && entries[j].shape.minX < entries[i].shape.maxX; ++j) {
            const Entry& a = entries[i];
            const Entry& b = entries[j];
            if (a.body == b.body) continue;  // one body's own colliders, or two without a body
            if (!Overlap(a.shape, b.shape)) continue;
            // Ordering by id gives a pair the same key whichever collider lies further left;
            // otherwise two that swap places would count as a new contact.
            bool aFirst = a.collider->GetInstanceID() < b.collider->GetInstanceID();
            Collider2D* first = aFirst ? a.collider : b.collider;
            Collider2D* second = aFirst ? b.collider : a.collider;
            auto key = std::make_pair(first->GetInstanceID(), second->GetInstanceID());
            touching.insert(key);
            if (!_touching.contains(key)) began.push_back({first, second});
        }
    }
    // Replacing the whole set forgets pairs that parted or were disabled, so they are reported
    // again when they next meet.
    _touching.swap(touching);
    std::sort(began.begin(), began.end(), [](const Contact& x, const Contact& y) {
        if (x.a->GetInstanceID() != y.a->GetInstanceID()) return x.a->GetInstanceID() < y.a->GetInstanceID();
        return x.b->GetInstanceID() < y.b->GetInstanceID();
    });
    return began;
}

}  // namespace propwash::platform
