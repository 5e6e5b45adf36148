#pragma once

#include "engine/Collider2D.h"

namespace propwash::platform {

// A rectangle of `size` local units centred at `offset`; it turns and scales with its object.
class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1.0f, 1.0f};

    void ComputeWorldShape(WorldShape& shape) const override;
};

}  // namespace propwash::platform
