#pragma once

#include <array>
#include <span>

#include "base/Vector.h"
#include "engine/Component.h"

namespace propwash::platform {

class Rigidbody2D;

// The shape of an object for contacts. The body it belongs to is the nearest Rigidbody2D on its
// object or above. Disabled colliders and those on inactive objects touch nothing.
class Collider2D : public Component {
public:
    Collider2D() : Component(PhysicsRole::Collider) {}

    Vector2 offset;  // local units, from the object's origin

    Rigidbody2D* attachedRigidbody() const;

    // The shape in world units as a convex polygon (a box: 4 corners counter-clockwise) or a circle.
    struct WorldShape {
        bool isCircle = false;
        Vector2 center;
        float radius = 0.0f;
        std::array<Vector2, 4> corners{};
        int cornerCount = 0;  // 0 for a circle
        float minX = 0, minY = 0, maxX = 0, maxY = 0;  // bounds

        std::span<const Vector2> Corners() const {
            return {corners.data(), static_cast<std::size_t>(cornerCount)};
        }
    };
    // Fills every field of `shape` (written in place: the physics world keeps one per collider).
    virtual void ComputeWorldShape(WorldShape& shape) const = 0;
};

}  // namespace propwash::platform
