#pragma once

#include <vector>

#include "base/Vector.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
class Label;
class RectTransform;
}  // namespace platform

// Keeps a screen readable on narrow windows. The canvas always keeps its height (1080 reference
// pixels) and loses width on a narrower window (1440 at 4:3), so some widgets get a second placement,
// font size or visibility for a canvas narrower than `narrowBelow`. Switches whenever the window
// crosses that width; the placements set in the scene are the wide ones.
class ScreenShapeLayout : public platform::Component {
public:
    struct Placement {
        platform::Vector2 anchorMin;
        platform::Vector2 anchorMax;
        platform::Vector2 pivot{0.5f, 0.5f};
        platform::Vector2 anchoredPosition;
        platform::Vector2 sizeDelta;
    };

    float narrowBelow = 1700.0f;  // reference pixels of canvas width

    // The widget's placement on a narrow canvas; its current placement is kept for a wide one.
    void AddPlacement(platform::RectTransform& rect, const Placement& narrow);
    void AddFontSize(platform::Label& label, float narrowSize);
    // Shown on a wide canvas only.
    void AddWideOnly(platform::GameObject& object);

    void Awake() override { Apply(); }
    void LateUpdate() override { Apply(); }
    bool IsNarrow() const { return _narrow; }

private:
    struct PlacementSwitch {
        platform::Ref<platform::RectTransform> rect;
        Placement wide;
        Placement narrow;
    };
    struct FontSwitch {
        platform::Ref<platform::Label> label;
        float wide;
        float narrow;
    };

    void Apply();
    static Placement Read(const platform::RectTransform& rect);
    static void Write(platform::RectTransform& rect, const Placement& placement);

    std::vector<PlacementSwitch> _placements;
    std::vector<FontSwitch> _fonts;
    std::vector<platform::Ref<platform::GameObject>> _wideOnly;
    bool _narrow = false;
    bool _applied = false;
};

}  // namespace propwash
