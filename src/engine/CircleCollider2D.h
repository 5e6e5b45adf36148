#pragma once

#include "engine/Collider2D.h"

namespace propwash::platform {

// A circle of `radius` local units centred at `offset`; the radius grows with the larger scale.
class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;

    void ComputeWorldShape(WorldShape& shape) const override;
};

}  // namespace propwash::platform
