#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "base/Vector.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

class GridLayout;

namespace platform {
class Button;
class ScrollList;
class GameObject;
class Label;
class RectTransform;
}  // namespace platform

// Keeps a screen readable and tappable whatever its shape. The canvas always keeps its height (1080
// reference pixels) and loses width on a narrower window (1440 at 4:3), so some widgets get a second
// placement, font size or visibility for a canvas narrower than `narrowBelow`. A screen short to the
// eye (under `kShortBelowPoints` points tall: a landscape phone) gets the compact shape: widgets may
// have a compact placement, font size or grid, and on top of that every text of the scene is at
// least `kSmallestTextPoints` points, every button at least `kSmallestTargetPoints` points square and
// every grid or list of buttons `kTargetGapPoints` apart. Switches whenever the screen crosses either
// boundary; the placements set in the scene are the wide ones. One per scene, on its first canvas.
class ScreenShapeLayout : public platform::Component {
public:
    enum class Shape { Wide, Narrow, Short };

    static constexpr float kShortBelowPoints = 500.0f;
    static constexpr float kSmallestTextPoints = 12.0f;
    static constexpr float kSmallestTargetPoints = 44.0f;
    static constexpr float kTargetGapPoints = 8.0f;

    struct Placement {
        platform::Vector2 anchorMin;
        platform::Vector2 anchorMax;
        platform::Vector2 pivot{0.5f, 0.5f};
        platform::Vector2 anchoredPosition;
        platform::Vector2 sizeDelta;
    };
    struct Grid {
        platform::Vector2 cellSize;
        platform::Vector2 spacing;
        int columns = 0;
    };

    float narrowBelow = 1700.0f;  // reference pixels of canvas width

    // The shape for a canvas of that size on a screen that many points tall.
    static Shape ShapeFor(platform::Vector2 canvasSize, float screenHeightPoints, float narrowBelow);
    // Reference pixels per screen point, for the current screen.
    static float ReferencePerPoint();

    // The widget's placement on a narrow canvas; its current placement is kept for a wide one.
    void AddPlacement(platform::RectTransform& rect, const Placement& narrow);
    // The widget's placement on a short screen (else its narrow or wide one).
    void AddCompactPlacement(platform::RectTransform& rect, const Placement& compact);
    // The same anchors and pivot, another position and size.
    void AddCompactPlacement(platform::RectTransform& rect, platform::Vector2 at, platform::Vector2 size);
    void AddFontSize(platform::Label& label, float narrowSize);
    void AddCompactFontSize(platform::Label& label, float compactSize);
    // The grid's cells on a short screen.
    void AddCompactGrid(GridLayout& grid, const Grid& compact);
    // Shown on a canvas no narrower than narrowBelow only.
    void AddWideOnly(platform::GameObject& object);

    void Awake() override { Apply(); }
    void LateUpdate() override { Apply(); }
    // The canvas is narrower than narrowBelow (a short screen may be narrow too).
    bool IsNarrow() const { return _narrowCanvas; }
    bool IsShort() const { return _shape == Shape::Short; }
    Shape shape() const { return _shape; }

private:
    struct PlacementSwitch {
        platform::Ref<platform::RectTransform> rect;
        Placement wide;  // read when first switched: a builder may still move the widget after adding it
        std::optional<Placement> narrow;
        std::optional<Placement> compact;
        bool wideRead = false;
    };
    struct FontSwitch {
        platform::Ref<platform::Label> label;
        float wide;
        std::optional<float> narrow;
        std::optional<float> compact;
        bool wideRead = false;
    };
    struct GridSwitch {
        platform::Ref<GridLayout> grid;
        Grid wide;
        Grid compact;
        bool wideRead = false;
    };
    // What the floors changed, to be given back when the screen grows tall again.
    struct RaisedFont {
        platform::Ref<platform::Label> label;
        float own;
    };
    struct RaisedTarget {
        platform::Ref<platform::RectTransform> rect;
        platform::Vector2 ownSizeDelta;
    };
    struct RaisedList {
        platform::Ref<platform::ScrollList> list;
        float ownSpacing;
    };
    struct RaisedGrid {
        platform::Ref<GridLayout> grid;
        platform::Vector2 ownCell;
        platform::Vector2 ownSpacing;
    };

    void Apply();
    void ApplySwitches();
    void RaiseToFloors();
    void RaiseFont(platform::Label& label, float smallest);
    void RaiseTarget(platform::RectTransform& rect, platform::Vector2 size, float smallest);
    void RaiseGrid(GridLayout& grid, float smallestCell, float smallestGap);
    void RaiseList(platform::ScrollList& list, float smallestGap);
    void LowerFromFloors();
    PlacementSwitch& PlacementOf(platform::RectTransform& rect);
    FontSwitch& FontOf(platform::Label& label);
    static Placement Read(const platform::RectTransform& rect);
    static void Write(platform::RectTransform& rect, const Placement& placement);

    std::vector<PlacementSwitch> _placements;
    std::vector<FontSwitch> _fonts;
    std::vector<GridSwitch> _grids;
    std::vector<platform::Ref<platform::GameObject>> _wideOnly;
    std::unordered_map<const void*, RaisedFont> _raisedFonts;
    std::unordered_map<const void*, RaisedTarget> _raisedTargets;
    std::unordered_map<const void*, RaisedGrid> _raisedGrids;
    std::unordered_map<const void*, RaisedList> _raisedLists;
    Shape _shape = Shape::Wide;
    bool _narrowCanvas = false;
    bool _applied = false;
};

}  // namespace propwash
