/*
 * Turns a circle collider into a world-space centre, radius and bounding square.
 */
#include "platform/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/Transform.h"

namespace propwash::platform {

Collider2D::WorldShape CircleCollider2D::ComputeWorldShape() const {
    WorldShape shape;
    shape.isCircle = true;
    const Transform& placement = transform();
    Vector2 scale = placement.lossyScale();
    shape.center = placement.TransformPoint(offset).xy();
    // The shape stays a circle under uneven scale by using the larger factor: radius 0.5 at scale
    // (2, -3) gives 1.5. fabs keeps mirroring from shrinking it.
    shape.radius = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    shape.minX = shape.center.x - shape.radius;
    shape.maxX = shape.center.x + shape.radius;
    shape.minY = shape.center.y - shape.radius;
    shape.maxY = shape.center.y + shape.radius;
    return shape;
}

}  // namespace propwash::platform
