/*
 * Picks the drawn size: a size with either side nonzero wins, then the sprite's own, then zero.
 */
#include "render/SpriteRenderer.h"

namespace propwash::platform {

Vector2 SpriteRenderer::DrawnSize() const {
    if (size.x != 0.0f || size.y != 0.0f) return size;
    if (sprite) return {sprite->WorldWidth(), sprite->WorldHeight()};
    return {0.0f, 0.0f};
}

}  // namespace propwash::platform
