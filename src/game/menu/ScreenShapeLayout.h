#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/Vector.h"
#include "engine/Component.h"
#include "engine/Engine.h"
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
// boundary; the placements set in the scene are the wide ones. Where the device covers strips of the
// screen (a notch, the home indicator: the engine's safe-area insets), every canvas's content is kept
// inside the rest: each top-level widget is placed in the inset rectangle instead of the whole
// canvas, except a layer that fills the screen (a background, a panel's dimming), which keeps the
// whole screen while its own children are inset the same way. One per scene, on its first canvas.
//
// The work runs when something it depends on changed, not every frame: the canvas's size, the
// screen's height or the insets, the scene's hierarchy (a panel shown, cards made: Scene::changeCount),
// a switch added, or a widget it sized or placed rewritten since by other code (a label refitted
// below the smallest text, a button resized, an inset widget moved). Each frame checks only those.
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
        friend bool operator==(const Placement&, const Placement&) = default;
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
    // A placement in a parent that fills the canvas, moved to the same place in the parent shrunk by
    // these insets (reference pixels): anchors keep their share of the smaller parent.
    static Placement InsetPlacement(const Placement& placement, const platform::SafeAreaInsets& insets);
    // Fills its parent exactly: a layer that is not inset itself.
    static bool FillsParent(const Placement& placement);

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
    void LateUpdate() override {
        if (!UpToDate()) Apply();
    }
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

    struct InsetWidget {
        platform::Ref<platform::RectTransform> rect;
        Placement own;
        Placement written;
    };

    // What the last run saw and left, so that a frame can tell whether to run again.
    struct Seen {
        platform::Vector2 canvasSize;
        float screenHeightPoints = 0.0f;
        platform::SafeAreaInsets insets;
        std::uint64_t hierarchy = 0;
    };
    struct KeptFont {
        platform::Ref<platform::Label> label;
        float size;
    };
    struct KeptTarget {
        platform::Ref<platform::RectTransform> rect;
        platform::Vector2 sizeDelta;
    };
    struct KeptGrid {
        platform::Ref<GridLayout> grid;
        platform::Vector2 cell;
        platform::Vector2 spacing;
    };
    struct KeptList {
        platform::Ref<platform::ScrollList> list;
        float spacing;
    };

    void Apply();
    Seen Now() const;
    bool UpToDate() const;
    bool FloorsKept() const;
    void KeepFloors(const std::vector<platform::Label*>& labels, const std::vector<platform::RectTransform*>& targets,
                    const std::vector<GridLayout*>& grids, const std::vector<platform::ScrollList*>& lists);
    void TakeBackSafeArea();
    void KeepInSafeArea();
    void InsetChildren(platform::GameObject& parent, const platform::SafeAreaInsets& insets);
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
    std::vector<InsetWidget> _insetWidgets;
    Seen _seen;
    std::vector<KeptFont> _keptFonts;
    std::vector<KeptTarget> _keptTargets;
    std::vector<KeptGrid> _keptGrids;
    std::vector<KeptList> _keptLists;
    Shape _shape = Shape::Wide;
    bool _narrowCanvas = false;
    bool _applied = false;
};

}  // namespace propwash
