#include "engine/BoxCollider2D.h"

#include <algorithm>

#include "engine/Transform.h"

namespace propwash::platform {

void BoxCollider2D::ComputeWorldShape(WorldShape& shape) const {
    shape.isCircle = false;
    shape.radius = 0.0f;
    const Vector2 half = size * 0.5f;
    const Vector2 low{offset.x - half.x, offset.y - half.y};
    const Vector2 high{offset.x + half.x, offset.y + half.y};
    // The four corners counter-clockwise, then the centre, placed with one walk up the chain.
    const Transform::Placement placement = transform().WorldPlacement();
    shape.cornerCount = 4;
    shape.center = placement.ApplyPoint(offset);
    if (placement.axisX.y == 0.0f && placement.axisY.x == 0.0f) {
        // Nothing turns it: the corners take two x values and two y values (each axis scales only
        // its own coordinate), so the bounds come from those without the full matrix product.
        const float x0 = placement.origin.x + placement.axisX.x * low.x;
        const float x1 = placement.origin.x + placement.axisX.x * high.x;
        const float y0 = placement.origin.y + placement.axisY.y * low.y;
        const float y1 = placement.origin.y + placement.axisY.y * high.y;
        shape.corners = {Vector2{x0, y0}, Vector2{x1, y0}, Vector2{x1, y1}, Vector2{x0, y1}};
        shape.minX = std::min(x0, x1);
        shape.maxX = std::max(x0, x1);
        shape.minY = std::min(y0, y1);
        shape.maxY = std::max(y0, y1);
        return;
    }
    shape.corners = {placement.ApplyPoint(low), placement.ApplyPoint({high.x, low.y}), placement.ApplyPoint(high),
                     placement.ApplyPoint({low.x, high.y})};
    shape.minX = shape.maxX = shape.corners[0].x;
    shape.minY = shape.maxY = shape.corners[0].y;
    for (const Vector2& corner : shape.corners) {
        shape.minX = std::min(shape.minX, corner.x);
        shape.maxX = std::max(shape.maxX, corner.x);
        shape.minY = std::min(shape.minY, corner.y);
        shape.maxY = std::max(shape.maxY, corner.y);
    }
}

}  // namespace propwash::platform
