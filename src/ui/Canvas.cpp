/*
 * Converts output pixels to a reference space 1080 high, taking one scale from the height alone so
 * that both axes keep their proportion.
 */
#include "ui/Canvas.h"

#include "engine/Engine.h"
#include "ui/UiInput.h"

namespace propwash::platform {

void Canvas::Awake() { UiInput::InstallOn(Engine::Current()); }

float Canvas::ScaleFor(int, int outputHeight) {
    if (outputHeight <= 0) return 1.0f;
    return static_cast<float>(outputHeight) / kReferenceHeight;
}

// Only the width varies: a 1280×960 output has a scale of 0.889 and gives 1440×1080. An output
// without area falls back to 1920×1080.
Vector2 Canvas::ReferenceSizeFor(int outputWidth, int outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0) return {kReferenceWidth, kReferenceHeight};
    return {static_cast<float>(outputWidth) / ScaleFor(outputWidth, outputHeight), kReferenceHeight};
}

Vector2 Canvas::ScreenToReference(Vector2 outputPixels, int outputWidth, int outputHeight) {
    return outputPixels / ScaleFor(outputWidth, outputHeight);
}

Vector2 Canvas::ReferenceSize() {
    if (!Engine::HasCurrent()) return {kReferenceWidth, kReferenceHeight};
    Engine& engine = Engine::Current();
    return ReferenceSizeFor(engine.screenWidth(), engine.screenHeight());
}

}  // namespace propwash::platform
