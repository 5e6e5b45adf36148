/*
 * Finds the scene's camera and turns it into a View, a plain snapshot that converts between world
 * units and output pixels without touching the scene again.
 */
#include "engine/Camera.h"

#include "engine/Engine.h"
#include "engine/Transform.h"

namespace propwash::platform {

Camera* Camera::main() {
    if (!Engine::HasCurrent()) return nullptr;
    Camera* found = nullptr;
    Engine::Current().scene().VisitActiveComponents([&found](Component& component) {
        auto* camera = dynamic_cast<Camera*>(&component);
        if (camera && camera->enabled()) found = camera;
        return found == nullptr;
    });
    return found;
}

Camera::View Camera::view() const {
    View result;
    result.center = transform().position().xy();
    // Zero, negative or NaN sizes fall back to 5, which keeps the scale from PixelsPerUnit finite
    // and positive.
    result.halfHeight = orthographicSize > 0.0f ? orthographicSize : 5.0f;
    result.background = backgroundColor;
    return result;
}

Camera::View Camera::CurrentView() {
    Camera* camera = main();
    return camera ? camera->view() : View{};
}

Vector2 Camera::View::WorldToScreen(Vector2 world, int outputWidth, int outputHeight) const {
    float ppu = PixelsPerUnit(outputHeight);
    // With the default view at 1920x1080, ppu is 108, so world (1, 1) lands on pixel (1068, 432);
    // y is subtracted because pixels count downwards.
    return {outputWidth * 0.5f + (world.x - center.x) * ppu, outputHeight * 0.5f - (world.y - center.y) * ppu};
}

Vector2 Camera::View::ScreenToWorld(Vector2 pixels, int outputWidth, int outputHeight) const {
    float ppu = PixelsPerUnit(outputHeight);
    return {center.x + (pixels.x - outputWidth * 0.5f) / ppu, center.y - (pixels.y - outputHeight * 0.5f) / ppu};
}

}  // namespace propwash::platform
