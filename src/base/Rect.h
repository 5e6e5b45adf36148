#pragma once

#include "base/Vector.h"

namespace propwash::platform {

// An axis-aligned rectangle in reference pixels of the UI: origin at the top-left of the canvas,
// y growing downwards (the way a window reports clicks).
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    friend constexpr bool operator==(const Rect&, const Rect&) = default;

    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Left and top edges inside, right and bottom edges outside: an empty rectangle holds nothing.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax(); }
    constexpr bool Overlaps(const Rect& o) const {
        return x < o.xMax() && o.x < xMax() && y < o.yMax() && o.y < yMax();
    }
};

}  // namespace propwash::platform
