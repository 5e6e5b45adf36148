#pragma once

#include "base/Color.h"
#include "base/Vector.h"
#include "engine/Component.h"
#include "render/Sprite.h"

namespace propwash::platform {

// A picture in the world, centred on its object, turned and scaled with it. Drawn under the UI,
// lower sortingOrder first, then in hierarchy order. Without a sprite it fills `size` with color.
class SpriteRenderer : public Component {
public:
    SpritePtr sprite;
    Color color = Color::White();
    int sortingOrder = 0;
    Vector2 size;        // world units; (0, 0): the sprite's own world size
    bool flipX = false;  // mirrors the picture only (children are not affected)

    Vector2 DrawnSize() const;  // world units before the object's scale
};

}  // namespace propwash::platform
