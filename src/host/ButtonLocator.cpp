/*
 * Walks the active components for the index-th pressable button of a handler, then scales its
 * layout centre from reference units to output pixels.
 */
#include "host/ButtonLocator.h"

#include "engine/Scene.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/UiLayout.h"

namespace propwash::platform {

std::optional<Vector2> ButtonLocator::OutputCentre(const Scene& scene, std::string_view handler, int index,
                                                   int outputWidth, int outputHeight) {
    const Button* found = nullptr;
    int remaining = index;
    scene.VisitActiveComponents([&](Component& component) {
        auto* button = dynamic_cast<Button*>(&component);
        if (!button || button->handlerName != handler || !button->isActiveAndEnabled() || button->IsBlocked())
            return true;
        // With index 1 the first match sees 1 and is passed over; the second sees 0 and is taken.
        if (remaining-- > 0) return true;
        found = button;
        return false;
    });
    // A negative index would have taken the first match.
    if (!found || index < 0) return std::nullopt;
    const Vector2 centre = UiLayout::RectOf(found->gameObject(), Canvas::ReferenceSizeFor(outputWidth, outputHeight)).center();
    return centre * Canvas::ScaleFor(outputWidth, outputHeight);
}

}  // namespace propwash::platform
