/*
 * Turns a box collider's local rectangle into world-space corners, a centre and axis-aligned
 * bounds, using the object's transform.
 */
#include "platform/BoxCollider2D.h"

#include <algorithm>

#include "platform/Transform.h"

namespace propwash::platform {

Collider2D::WorldShape BoxCollider2D::ComputeWorldShape() const {
    WorldShape shape;
    // Corners lie half the size from the offset: size 2 by 1 at offset (3, 0) spans x 2 to 4 and y
    // -0.5 to 0.5.
    Vector2 half = size * 0.5f;
    const Vector2 local[4] = {{offset.x - half.x, offset.y - half.y},
                              {offset.x + half.x, offset.y - half.y},
                              {offset.x + half.x, offset.y + half.y},
                              {offset.x - half.x, offset.y + half.y}};
    const Transform& placement = transform();
    shape.corners.reserve(4);
    for (const Vector2& corner : local) shape.corners.push_back(placement.TransformPoint(corner).xy());
    shape.center = placement.TransformPoint(offset).xy();
    // Starting from a real corner, not zero, keeps the origin out of the bounds.
    shape.minX = shape.maxX = shape.corners[0].x;
    shape.minY = shape.maxY = shape.corners[0].y;
    for (const Vector2& corner : shape.corners) {
        shape.minX = std::min(shape.minX, corner.x);
        shape.maxX = std::max(shape.maxX, corner.x);
        shape.minY = std::min(shape.minY, corner.y);
        shape.maxY = std::max(shape.maxY, corner.y);
    }
    return shape;
}

}  // namespace propwash::platform
