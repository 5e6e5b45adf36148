#pragma once

#include "base/Rect.h"
#include "base/Vector.h"
#include "engine/Component.h"

namespace propwash::platform {

// Where a widget sits inside its parent's rectangle, in reference pixels, the common engines' way:
// anchors are fractions of the parent (0,0 bottom-left, 1,1 top-right), the pivot a fraction of
// the widget, anchoredPosition the pivot's offset from the anchor point (y up), sizeDelta what is
// added to the anchors' span. Equal anchors: sizeDelta is the size. A widget object without a
// RectTransform fills its parent. Rotation and scale of UI transforms are ignored.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};

    // Fill the parent, inset by `inset` pixels on every side.
    RectTransform& Stretch(float inset = 0.0f);
    // Anchor both corners at one point of the parent, pivot there too, and give a fixed size.
    RectTransform& Place(Vector2 anchor, Vector2 position, Vector2 size);
    // Anchor at the parent's centre with the pivot at the centre.
    RectTransform& Centered(Vector2 position, Vector2 size) { return Place({0.5f, 0.5f}, position, size); }

    // The rectangle (top-left origin, y down) inside the parent rectangle given in the same form.
    Rect ComputeRect(const Rect& parent) const;
};

}  // namespace propwash::platform
