#pragma once

#include "base/Vector.h"
#include "engine/Component.h"

namespace propwash::platform {

// The root of a screen-space UI. Its widgets are laid out in reference pixels (1920×1080) scaled to
// the output by its height, so the aspect is kept and a wider output shows a wider canvas. Canvases
// draw over the world, lower sortingOrder first, then in hierarchy order; a Canvas below another
// Canvas is just part of the outer one.
class Canvas : public Component {
public:
    static constexpr float kReferenceWidth = 1920.0f;
    static constexpr float kReferenceHeight = 1080.0f;

    int sortingOrder = 0;

    // Output pixels per reference pixel.
    static float ScaleFor(int outputWidth, int outputHeight);
    // The canvas size in reference pixels for that output (height always 1080).
    static Vector2 ReferenceSizeFor(int outputWidth, int outputHeight);
    static Vector2 ScreenToReference(Vector2 outputPixels, int outputWidth, int outputHeight);
    // For the current Engine's screen size.
    static Vector2 ReferenceSize();

    void Awake() override;
};

}  // namespace propwash::platform
