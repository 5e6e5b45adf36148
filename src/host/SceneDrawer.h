#pragma once

#include <vector>

#include "render/RenderBackend.h"

namespace propwash::platform {

class Scene;
class SpriteRenderer;

// Draws a scene onto a render backend: the camera's background, the world's sprites (sortingOrder,
// then hierarchy order), then the canvases' widgets in hierarchy order. Knows nothing of SDL.
// Does no work at all when the backend draws nothing (the null renderer).
class SceneDrawer {
public:
    void Draw(const Scene& scene, RenderBackend& backend);

private:
    void DrawWorld(const Scene& scene, RenderBackend& backend);
    void DrawCanvases(const Scene& scene, RenderBackend& backend);

    std::vector<const SpriteRenderer*> _sprites;  // reused between frames
};

}  // namespace propwash::platform
