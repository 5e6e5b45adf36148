#include "engine/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/GameObject.h"
#include "engine/Rigidbody2D.h"
#include "engine/Transform.h"

namespace propwash::platform {
namespace {

struct Projection {
    float min;
    float max;
};

Projection Project(const Collider2D::WorldShape& shape, Vector2 axis) {
    if (shape.isCircle) {
        float c = Vector2::Dot(shape.center, axis);
        return {c - shape.radius, c + shape.radius};
    }
    Projection p{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
    for (const Vector2& corner : shape.Corners()) {
        float d = Vector2::Dot(corner, axis);
        p.min = std::min(p.min, d);
        p.max = std::max(p.max, d);
    }
    return p;
}

// Separated along axis (touching edges do not count as a contact).
bool SeparatedAlong(const Collider2D::WorldShape& a, const Collider2D::WorldShape& b, Vector2 axis) {
    float length = axis.magnitude();
    if (length == 0.0f) return false;
    axis = axis / length;
    Projection pa = Project(a, axis);
    Projection pb = Project(b, axis);
    return pa.max <= pb.min || pb.max <= pa.min;
}

// The axes to test for two shapes: every edge normal of each polygon, and for a circle the line
// to the other polygon's nearest corner.
class Axes {
public:
    void AddEdgeNormals(const Collider2D::WorldShape& shape) {
        std::span<const Vector2> corners = shape.Corners();
        std::size_t n = corners.size();
        for (std::size_t i = 0; i < n; ++i) {
            Vector2 edge = corners[(i + 1) % n] - corners[i];
            Add({-edge.y, edge.x});
        }
    }
    void Add(Vector2 axis) {
        if (_count < _axes.size()) _axes[_count++] = axis;
    }
    std::span<const Vector2> all() const { return {_axes.data(), _count}; }

private:
    std::array<Vector2, 10> _axes{};  // two boxes: 8; a box and a circle: 5
    std::size_t _count = 0;
};

Vector2 ClosestCorner(const Collider2D::WorldShape& polygon, Vector2 point) {
    Vector2 best = polygon.corners.front();
    float bestDistance = std::numeric_limits<float>::max();
    for (const Vector2& corner : polygon.Corners()) {
        float d = Vector2::Distance(corner, point);
        if (d < bestDistance) {
            bestDistance = d;
            best = corner;
        }
    }
    return best;
}

bool Overlap(const Collider2D::WorldShape& a, const Collider2D::WorldShape& b) {
    if (a.maxX <= b.minX || b.maxX <= a.minX || a.maxY <= b.minY || b.maxY <= a.minY) return false;
    if (a.isCircle && b.isCircle) return Vector2::Distance(a.center, b.center) < a.radius + b.radius;
    Axes axes;
    if (!a.isCircle) axes.AddEdgeNormals(a);
    if (!b.isCircle) axes.AddEdgeNormals(b);
    if (a.isCircle) axes.Add(a.center - ClosestCorner(b, a.center));
    if (b.isCircle) axes.Add(b.center - ClosestCorner(a, b.center));
    for (const Vector2& axis : axes.all()) {
        if (SeparatedAlong(a, b, axis)) return false;
    }
    return true;
}

}  // namespace

void PhysicsWorld::Register(Collider2D& collider) {
    _colliders.push_back(&collider);
    _bodyLinks.push_back({});
}

void PhysicsWorld::Register(Rigidbody2D& body) {
    _bodies.push_back(&body);
    // Only colliders on the body's object or below can belong to it now.
    const GameObject& owner = body.gameObject();
    for (std::size_t i = 0; i < _colliders.size(); ++i) {
        if (_colliders[i]->gameObject().IsChildOf(owner)) _bodyLinks[i].known = false;
    }
}

void PhysicsWorld::Unregister(const Collider2D& collider) {
    for (std::size_t i = _colliders.size(); i-- > 0;) {
        if (_colliders[i] != &collider) continue;
        _colliders.erase(_colliders.begin() + static_cast<std::ptrdiff_t>(i));
        _bodyLinks.erase(_bodyLinks.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void PhysicsWorld::Unregister(const Rigidbody2D& body) {
    std::erase(_bodies, &body);
    for (BodyLink& link : _bodyLinks) {
        if (link.body == &body) link.known = false;
    }
}

void PhysicsWorld::OnHierarchyChanged() {
    for (BodyLink& link : _bodyLinks) link.known = false;
}

void PhysicsWorld::DropDead() {
    // Colliders that belonged to a dying body look for their body again (before it is freed).
    for (BodyLink& link : _bodyLinks) {
        if (link.body && link.body->_dead) link = {};
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _colliders.size(); ++i) {
        if (_colliders[i]->_dead) continue;
        _colliders[kept] = _colliders[i];
        _bodyLinks[kept] = _bodyLinks[i];
        ++kept;
    }
    _colliders.resize(kept);
    _bodyLinks.resize(kept);
    std::erase_if(_bodies, [](const Rigidbody2D* body) { return body->_dead; });
}

void PhysicsWorld::MoveBodies(float dt) {
    for (Rigidbody2D* body : _bodies) {
        if (!body->isActiveAndEnabled()) continue;
        if (body->bodyType == RigidbodyType2D::Dynamic) body->velocity.y += kGravity * body->gravityScale * dt;
        Transform& placement = body->transform();
        if (body->velocity.x != 0.0f || body->velocity.y != 0.0f) {
            placement.SetPosition(placement.position() + Vector3(body->velocity * dt));
        }
        if (body->angularVelocity != 0.0f) placement.localRotation += body->angularVelocity * dt;
    }
}

const Rigidbody2D* PhysicsWorld::BodyOf(std::size_t colliderIndex) {
    BodyLink& link = _bodyLinks[colliderIndex];
    if (!link.known) link = {_colliders[colliderIndex]->attachedRigidbody(), true};
    return link.body;
}

void PhysicsWorld::CollectEntries() {
    // The entries of the last step are overwritten field by field (a shape fills all of its
    // fields), so the list is neither cleared nor zeroed each step.
    std::size_t used = 0;
    for (std::size_t i = 0; i < _colliders.size(); ++i) {
        Collider2D* collider = _colliders[i];
        if (!collider->isActiveAndEnabled()) continue;
        if (used == _entries.size()) _entries.emplace_back();
        Entry& entry = _entries[used++];
        entry.collider = collider;
        entry.body = BodyOf(i);
        collider->ComputeWorldShape(entry.shape);
    }
    _entries.resize(used);
}

void PhysicsWorld::SweepForTouches() {
    // Sweep along x: only shapes whose x ranges meet are tested. The sort moves small keys, not
    // whole shapes.
    const std::size_t count = _entries.size();  // taken once: the pushes below could change any list
    _sweepOrder.resize(count);
    for (std::size_t i = 0; i < count; ++i) _sweepOrder[i] = {_entries[i].shape.minX, static_cast<std::uint32_t>(i)};
    std::sort(_sweepOrder.begin(), _sweepOrder.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    _touchesNow.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& a = _entries[_sweepOrder[i].second];
        for (std::size_t j = i + 1; j < count && _sweepOrder[j].first < a.shape.maxX; ++j) {
            const Entry& b = _entries[_sweepOrder[j].second];
            if (a.body == b.body) continue;  // one body's own colliders, or two without a body
            if (!Overlap(a.shape, b.shape)) continue;
            bool aFirst = a.collider->GetInstanceID() < b.collider->GetInstanceID();
            Collider2D* first = aFirst ? a.collider : b.collider;
            Collider2D* second = aFirst ? b.collider : a.collider;
            _touchesNow.push_back({{first->GetInstanceID(), second->GetInstanceID()}, {first, second}});
        }
    }
    std::sort(_touchesNow.begin(), _touchesNow.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
}

const std::vector<PhysicsWorld::Contact>& PhysicsWorld::FindNewContacts() {
    CollectEntries();
    SweepForTouches();
    // Both lists are sorted by ids, so the new pairs come out in that order too.
    _began.clear();
    auto before = _touching.begin();
    for (const Touch& touch : _touchesNow) {
        while (before != _touching.end() && *before < touch.key) ++before;
        if (before == _touching.end() || !(*before == touch.key)) _began.push_back(touch.contact);
    }
    _touching.clear();
    for (const Touch& touch : _touchesNow) _touching.push_back(touch.key);
    return _began;
}

}  // namespace propwash::platform
