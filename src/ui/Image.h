#pragma once

#include "render/Sprite.h"
#include "ui/Graphic.h"

namespace propwash::platform {

// A picture or, without a sprite, a filled rectangle of `color`, stretched over the widget rect.
// The sprite is tinted by color.
class Image : public Graphic {
public:
    SpritePtr sprite;
    bool preserveAspect = false;  // fit the sprite inside the rect instead of stretching it
};

}  // namespace propwash::platform
