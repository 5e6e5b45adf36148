/*
 * Turns a circle collider's local radius and offset into a world-space circle with its bounding
 * box.
 */
#include "engine/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/Transform.h"

namespace propwash::platform {

void CircleCollider2D::ComputeWorldShape(WorldShape& shape) const {
    shape.isCircle = true;
    shape.corners = {};
    shape.cornerCount = 0;
    const Transform& placement = transform();
    Vector2 scale = placement.lossyScale();
    shape.center = placement.TransformPoint(offset).xy();
    // The absolute values keep a mirrored scale from making it negative: radius 0.5 under scale
    // (-2, 3) gives 1.5.
    shape.radius = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    shape.minX = shape.center.x - shape.radius;
    shape.maxX = shape.center.x + shape.radius;
    shape.minY = shape.center.y - shape.radius;
    shape.maxY = shape.center.y + shape.radius;
}

}  // namespace propwash::platform
