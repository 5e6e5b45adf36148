#pragma once

#include "base/Color.h"
#include "base/Vector.h"
#include "engine/Component.h"

namespace propwash::platform {

// An orthographic view of the world: orthographicSize is half the view's height in world units, so
// the default 5 shows y from −5 to 5 and, at 16:9, x from about −8.9 to 8.9 around its position.
// Without a Camera in the scene the view is the default one, centred at (0, 0).
class Camera : public Component {
public:
    float orthographicSize = 5.0f;
    Color backgroundColor{0.45f, 0.7f, 0.95f, 1.0f};

    // The first active, enabled camera of the current scene, or null.
    static Camera* main();

    struct View {
        Vector2 center;
        float halfHeight = 5.0f;
        Color background{0.45f, 0.7f, 0.95f, 1.0f};

        float PixelsPerUnit(int outputHeight) const { return outputHeight / (2.0f * halfHeight); }
        // Output pixels, top-left origin, y down.
        Vector2 WorldToScreen(Vector2 world, int outputWidth, int outputHeight) const;
        Vector2 ScreenToWorld(Vector2 pixels, int outputWidth, int outputHeight) const;
    };
    View view() const;
    // The main camera's view, or the default.
    static View CurrentView();
};

}  // namespace propwash::platform
