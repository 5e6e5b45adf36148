/*
 * Fits a scene's widgets to the screen in layers, each working on the result of the one before:
 * registered switches first, then minimum sizes on a short screen, then the shift into the safe
 * area. Apply runs the whole chain, after first undoing the previous shift so that it never piles
 * up. Each layer stores the values it replaced, to give them back later, and the values it left,
 * which UpToDate compares with the live widgets to decide whether another run is due. The Add
 * methods only register a switch and clear _applied; the widget itself changes at the next Apply.
 */
#include "game/menu/ScreenShapeLayout.h"

#include <algorithm>
#include <utility>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/widgets/GridLayout.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"
#include "ui/ScrollList.h"
#include "ui/UiLayout.h"

namespace propwash {

// Height is tested first, so a short screen is Short however narrow its canvas is. With
// narrowBelow at 1700, a screen 390 points tall is Short at any width, while one 768 points tall
// is Narrow at a canvas width of 1440 and Wide at exactly 1700.
ScreenShapeLayout::Shape ScreenShapeLayout::ShapeFor(platform::Vector2 canvasSize, float screenHeightPoints,
                                                     float narrowBelow) {
    if (screenHeightPoints < kShortBelowPoints) return Shape::Short;
    return canvasSize.x < narrowBelow ? Shape::Narrow : Shape::Wide;
}

// With a canvas 1080 high on a screen 360 points tall this gives 3, so a 12-point text needs a
// font size of 36 and a 44-point button 132 reference pixels. An unknown height (0) falls back to
// 1 instead of dividing by zero.
float ScreenShapeLayout::ReferencePerPoint() {
    const float points = platform::Engine::Current().screenHeightPoints();
    return points > 0.0f ? platform::Canvas::ReferenceSize().y / points : 1.0f;
}

// Finds or makes the widget's single entry, so that its narrow and compact placements share one
// wide placement. The reference points into a vector and is good only until the next entry is
// added; callers assign through it at once.
ScreenShapeLayout::PlacementSwitch& ScreenShapeLayout::PlacementOf(platform::RectTransform& rect) {
    _applied = false;
    for (PlacementSwitch& entry : _placements) {
        if (entry.rect == &rect) return entry;
    }
    // The placement read here is provisional: wideRead is false, so ApplySwitches reads it again
    // before its first write.
    return _placements.emplace_back(PlacementSwitch{&rect, Read(rect), std::nullopt, std::nullopt, false});
}

ScreenShapeLayout::FontSwitch& ScreenShapeLayout::FontOf(platform::Label& label) {
    _applied = false;
    for (FontSwitch& entry : _fonts) {
        if (entry.label == &label) return entry;
    }
    return _fonts.emplace_back(FontSwitch{&label, label.fontSize, std::nullopt, std::nullopt, false});
}

void ScreenShapeLayout::AddPlacement(platform::RectTransform& rect, const Placement& narrow) {
    PlacementOf(rect).narrow = narrow;
}

void ScreenShapeLayout::AddCompactPlacement(platform::RectTransform& rect, const Placement& compact) {
    PlacementOf(rect).compact = compact;
}

void ScreenShapeLayout::AddCompactPlacement(platform::RectTransform& rect, platform::Vector2 at,
                                            platform::Vector2 size) {
    // Anchors and pivot are copied at this moment; changing them on the widget afterwards does not
    // alter the compact placement.
    Placement compact = Read(rect);
    compact.anchoredPosition = at;
    compact.sizeDelta = size;
    AddCompactPlacement(rect, compact);
}

void ScreenShapeLayout::AddFontSize(platform::Label& label, float narrowSize) { FontOf(label).narrow = narrowSize; }

void ScreenShapeLayout::AddCompactFontSize(platform::Label& label, float compactSize) {
    FontOf(label).compact = compactSize;
}

void ScreenShapeLayout::AddCompactGrid(GridLayout& grid, const Grid& compact) {
    // There is no search for an existing entry here, unlike placements and fonts, so a grid is
    // meant to be added once.
    _grids.push_back({&grid, Grid{grid.cellSize, grid.spacing, grid.columns}, compact, false});
    _applied = false;
}

void ScreenShapeLayout::AddWideOnly(platform::GameObject& object) {
    _wideOnly.emplace_back(&object);
    _applied = false;
}

void ScreenShapeLayout::Apply() {
    // Has to come first: the later steps read placements, and would otherwise take shifted ones
    // for the widgets' own.
    TakeBackSafeArea();
    const platform::Vector2 canvasSize = platform::Canvas::ReferenceSize();
    const Shape shape = ShapeFor(canvasSize, platform::Engine::Current().screenHeightPoints(), narrowBelow);
    const bool narrowCanvas = canvasSize.x < narrowBelow;
    // The narrow flag is compared separately because on a short screen the canvas can cross
    // narrowBelow while the shape stays Short.
    if (!_applied || shape != _shape || narrowCanvas != _narrowCanvas) {
        // Own sizes go back before the switches are written, so a registered widget ends with its
        // switch value and an unregistered one with the size it had before it was raised.
        if (_shape == Shape::Short && shape != Shape::Short) LowerFromFloors();
        _shape = shape;
        _narrowCanvas = narrowCanvas;
        _applied = true;
        ApplySwitches();
    }
    // Widgets come and go (a shop's cards, a flight's result): the floors are kept at every change.
    if (_shape == Shape::Short) {
        RaiseToFloors();
    } else {
        // Empties the record of the last short screen, leaving FloorsKept nothing to compare.
        KeepFloors({}, {}, {}, {});
    }
    // Runs last so that the placement stored as a widget's own already includes its switch and any
    // raised size.
    KeepInSafeArea();
    // Taken after all the changes, because showing or hiding widgets above may itself move the
    // scene's change count; an earlier reading could make the next frame run again.
    _seen = Now();
}

ScreenShapeLayout::Seen ScreenShapeLayout::Now() const {
    const platform::Engine& engine = platform::Engine::Current();
    return {platform::Canvas::ReferenceSize(), engine.screenHeightPoints(), engine.safeAreaInsets(),
            gameObject().scene().changeCount()};
}

bool ScreenShapeLayout::UpToDate() const {
    if (!_applied) return false;
    const Seen now = Now();
    const auto sameInsets = [](const platform::SafeAreaInsets& a, const platform::SafeAreaInsets& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    if (!(now.canvasSize == _seen.canvasSize) || now.screenHeightPoints != _seen.screenHeightPoints ||
        !sameInsets(now.insets, _seen.insets) || now.hierarchy != _seen.hierarchy) {
        return false;
    }
    // A widget that is gone or no longer has exactly the placement written to it calls for a new
    // run.
    for (const InsetWidget& widget : _insetWidgets) {
        if (!widget.rect || !(Read(*widget.rect) == widget.written)) return false;
    }
    return FloorsKept();
}

// Nothing the floors raised or measured has been rewritten since.
bool ScreenShapeLayout::FloorsKept() const {
    for (const KeptFont& kept : _keptFonts) {
        if (!kept.label || kept.label->fontSize != kept.size) return false;
    }
    for (const KeptTarget& kept : _keptTargets) {
        if (!kept.rect || !(kept.rect->sizeDelta == kept.sizeDelta)) return false;
    }
    for (const KeptGrid& kept : _keptGrids) {
        if (!kept.grid || !(kept.grid->cellSize == kept.cell) || !(kept.grid->spacing == kept.spacing)) return false;
    }
    for (const KeptList& kept : _keptLists) {
        if (!kept.list || kept.list->spacing != kept.spacing) return false;
    }
    return true;
}

// Replaces the whole record with the sizes as they are now, so it has to be called after raising.
// Widgets that were already large enough are recorded too, which is how a later shrink is noticed.
void ScreenShapeLayout::KeepFloors(const std::vector<platform::Label*>& labels,
                                   const std::vector<platform::RectTransform*>& targets,
                                   const std::vector<GridLayout*>& grids,
                                   const std::vector<platform::ScrollList*>& lists) {
    _keptFonts.clear();
    _keptTargets.clear();
    _keptGrids.clear();
    _keptLists.clear();
    for (platform::Label* label : labels) _keptFonts.push_back({label, label->fontSize});
    for (platform::RectTransform* rect : targets) _keptTargets.push_back({rect, rect->sizeDelta});
    for (GridLayout* grid : grids) _keptGrids.push_back({grid, grid->cellSize, grid->spacing});
    for (platform::ScrollList* list : lists) _keptLists.push_back({list, list->spacing});
}

ScreenShapeLayout::Placement ScreenShapeLayout::InsetPlacement(const Placement& placement,
                                                               const platform::SafeAreaInsets& insets) {
    // Anchors and sizes are measured up from the bottom edge; an anchor at share a of the parent moves
    // by (near inset - a * both insets), a stretch between two anchors loses its share of both insets.
    const auto axis = [](float anchorMin, float anchorMax, float pivot, float nearInset, float farInset) {
        // Take a left inset of 120 and a right one of 0. A widget anchored at 0 moves by 120, at
        // 0.5 by 60 and at 1 by 0. One stretched from 0 to 1 with its pivot at 0.5 moves by 60 and
        // loses 120 of width, so it covers exactly the uncovered part.
        const float both = nearInset + farInset;
        const float shift = nearInset - (anchorMin + (anchorMax - anchorMin) * pivot) * both;
        return platform::Vector2{shift, -(anchorMax - anchorMin) * both};
    };
    const platform::Vector2 x =
        axis(placement.anchorMin.x, placement.anchorMax.x, placement.pivot.x, insets.left, insets.right);
    const platform::Vector2 y =
        axis(placement.anchorMin.y, placement.anchorMax.y, placement.pivot.y, insets.bottom, insets.top);
    Placement inset = placement;
    // Each axis result is a pair, not a point: its x is the shift and its y the change in size,
    // which is 0 when both anchors coincide.
    inset.anchoredPosition = {placement.anchoredPosition.x + x.x, placement.anchoredPosition.y + y.x};
    inset.sizeDelta = {placement.sizeDelta.x + x.y, placement.sizeDelta.y + y.y};
    return inset;
}

// The pivot is left out because it makes no difference to a rectangle with full anchors, no offset
// and no size change. The comparison is exact: a layer one pixel off is inset as a widget.
bool ScreenShapeLayout::FillsParent(const Placement& placement) {
    const platform::Vector2 zero{0.0f, 0.0f};
    const platform::Vector2 one{1.0f, 1.0f};
    return placement.anchorMin == zero && placement.anchorMax == one && placement.sizeDelta == zero &&
           placement.anchoredPosition == zero;
}

// Put back what the last frame's insets changed, so the switches and floors work on the widgets' own
// placements; a widget moved since by someone else keeps that new placement as its own.
void ScreenShapeLayout::TakeBackSafeArea() {
    for (const InsetWidget& widget : _insetWidgets) {
        if (widget.rect && Read(*widget.rect) == widget.written) Write(*widget.rect, widget.own);
    }
    // Cleared even where a widget was left alone, since KeepInSafeArea builds the list anew.
    _insetWidgets.clear();
}

void ScreenShapeLayout::KeepInSafeArea() {
    const platform::SafeAreaInsets& points = platform::Engine::Current().safeAreaInsets();
    if (points.left <= 0.0f && points.top <= 0.0f && points.right <= 0.0f && points.bottom <= 0.0f) return;
    const float perPoint = ReferencePerPoint();
    // Insets arrive in screen points while placements are in reference pixels: at 3 pixels per
    // point, a 44-point strip takes 132.
    const platform::SafeAreaInsets insets{points.left * perPoint, points.top * perPoint, points.right * perPoint,
                                          points.bottom * perPoint};
    for (const platform::Canvas* canvas : platform::UiLayout::CanvasesInDrawOrder(gameObject().scene())) {
        InsetChildren(canvas->gameObject(), insets);
    }
}

void ScreenShapeLayout::InsetChildren(platform::GameObject& parent, const platform::SafeAreaInsets& insets) {
    for (int i = 0; i < parent.childCount(); ++i) {
        platform::GameObject& child = *parent.GetChild(i);
        auto* rect = child.GetComponent<platform::RectTransform>();
        if (!rect) {
            InsetChildren(child, insets);  // laid out in its parent's rect: a layer too
            continue;
        }
        const Placement own = Read(*rect);
        // A scroll list that fills its parent is inset as a whole instead of passing the insets on
        // to its items.
        if (FillsParent(own) && !child.GetComponent<platform::ScrollList>()) {
            // A filling layer has its parent's rectangle, so the same insets hold for its
            // children.
            InsetChildren(child, insets);
            continue;
        }
        // The descent stops at an inset widget: its children are placed relative to it, and
        // insetting them as well would count the strips twice.
        const Placement written = InsetPlacement(own, insets);
        Write(*rect, written);
        _insetWidgets.push_back({rect, own, written});
    }
}

void ScreenShapeLayout::ApplySwitches() {
    const bool narrow = _narrowCanvas;
    const bool compact = _shape == Shape::Short;
    for (PlacementSwitch& entry : _placements) {
        if (!entry.rect) continue;
        // exchange returns the old flag and sets it, so the wide placement is read once, just
        // before the first write. Reading it later could take a narrow or compact placement for
        // the wide one.
        if (!std::exchange(entry.wideRead, true)) entry.wide = Read(*entry.rect);
        // Compact wins over narrow and narrow over wide, each only if it was given. On a short
        // screen with a narrow canvas, a widget with just a narrow placement therefore still gets
        // that one.
        const Placement& narrowOrWide = narrow && entry.narrow ? *entry.narrow : entry.wide;
        Write(*entry.rect, compact && entry.compact ? *entry.compact : narrowOrWide);
    }
    for (FontSwitch& entry : _fonts) {
        if (!entry.label) continue;
        if (!std::exchange(entry.wideRead, true)) entry.wide = entry.label->fontSize;
        const float narrowOrWide = narrow && entry.narrow ? *entry.narrow : entry.wide;
        entry.label->fontSize = compact && entry.compact ? *entry.compact : narrowOrWide;
    }
    for (GridSwitch& entry : _grids) {
        if (!entry.grid) continue;
        if (!std::exchange(entry.wideRead, true)) {
            entry.wide = Grid{entry.grid->cellSize, entry.grid->spacing, entry.grid->columns};
        }
        // Grids have no narrow variant, so a narrow canvas on a tall screen keeps the wide cells.
        const Grid& grid = compact ? entry.compact : entry.wide;
        entry.grid->cellSize = grid.cellSize;
        entry.grid->spacing = grid.spacing;
        entry.grid->columns = grid.columns;
    }
    for (const auto& object : _wideOnly) {
        // Follows the canvas width and not the shape, so a short screen with a wide canvas still
        // shows these objects.
        if (object) object->SetActive(!_narrowCanvas);
    }
}

void ScreenShapeLayout::RaiseToFloors() {
    const float perPoint = ReferencePerPoint();
    const float smallestText = kSmallestTextPoints * perPoint;
    const float smallestTarget = kSmallestTargetPoints * perPoint;
    const float smallestGap = kTargetGapPoints * perPoint;
    struct Target {
        platform::RectTransform* rect;
        platform::Vector2 size;
    };
    // Widgets are collected during the walk and changed only after it, so every measured size
    // comes from the same untouched layout.
    std::vector<platform::Label*> labels;
    std::vector<Target> targets;
    std::vector<GridLayout*> grids;
    std::vector<platform::ScrollList*> lists;
    const platform::Vector2 canvasSize = platform::Canvas::ReferenceSize();
    for (const platform::Canvas* canvas : platform::UiLayout::CanvasesInDrawOrder(gameObject().scene())) {
        platform::UiLayout::Walk(*canvas, canvasSize, [&](const platform::UiLayout::Visit& visit) {
            if (auto* label = visit.object.GetComponent<platform::Label>()) labels.push_back(label);
            if (visit.object.GetComponent<platform::Button>()) {
                if (auto* rect = visit.object.GetComponent<platform::RectTransform>()) {
                    // The laid-out size is kept because sizeDelta alone does not give the size of
                    // a button stretched between anchors.
                    targets.push_back({rect, {visit.rect.width, visit.rect.height}});
                }
            }
            // Only the first child is looked at, so a grid or list that begins with something
            // other than a button keeps its spacing.
            const bool ofButtons =
                visit.object.childCount() > 0 && visit.object.GetChild(0)->GetComponent<platform::Button>() != nullptr;
            if (auto* grid = visit.object.GetComponent<GridLayout>(); grid && ofButtons) grids.push_back(grid);
            if (auto* list = visit.object.GetComponent<platform::ScrollList>(); list && ofButtons)
                lists.push_back(list);
        });
    }
    for (platform::Label* label : labels) RaiseFont(*label, smallestText);
    for (GridLayout* grid : grids) RaiseGrid(*grid, smallestTarget, smallestGap);
    for (platform::ScrollList* list : lists) RaiseList(*list, smallestGap);
    for (const Target& target : targets) RaiseTarget(*target.rect, target.size, smallestTarget);
    std::vector<platform::RectTransform*> rects;
    rects.reserve(targets.size());
    for (const Target& target : targets) rects.push_back(target.rect);
    KeepFloors(labels, rects, grids, lists);
}

void ScreenShapeLayout::RaiseFont(platform::Label& label, float smallest) {
    if (label.fontSize >= smallest) return;
    // try_emplace keeps an existing entry, so if other code shrinks the label again the size from
    // before the first raise survives. The map is keyed by address, which a new label may reuse
    // after the old one is gone; the reference then no longer matches and the entry is replaced.
    auto [entry, added] = _raisedFonts.try_emplace(&label, RaisedFont{&label, label.fontSize});
    if (!added && entry->second.label != &label) entry->second = RaisedFont{&label, label.fontSize};
    label.fontSize = smallest;
}

// A button grows about its pivot to the smallest target; one its grid lays out already has the cell's size.
void ScreenShapeLayout::RaiseTarget(platform::RectTransform& rect, platform::Vector2 size, float smallest) {
    const platform::Vector2 missing{std::max(0.0f, smallest - size.x), std::max(0.0f, smallest - size.y)};
    if (missing.x <= 0.0f && missing.y <= 0.0f) return;
    auto [entry, added] = _raisedTargets.try_emplace(&rect, RaisedTarget{&rect, rect.sizeDelta});
    if (!added && entry->second.rect != &rect) entry->second = RaisedTarget{&rect, rect.sizeDelta};
    // Growing sizeDelta by the missing amount grows the widget by as much whatever its anchors
    // are. With a minimum of 132, a button of 200 by 90 gains 0 and 42.
    rect.sizeDelta = {rect.sizeDelta.x + missing.x, rect.sizeDelta.y + missing.y};
}

void ScreenShapeLayout::RaiseGrid(GridLayout& grid, float smallestCell, float smallestGap) {
    const bool small = grid.cellSize.x < smallestCell || grid.cellSize.y < smallestCell ||
                       grid.spacing.x < smallestGap || grid.spacing.y < smallestGap;
    if (!small) return;
    auto [entry, added] = _raisedGrids.try_emplace(&grid, RaisedGrid{&grid, grid.cellSize, grid.spacing});
    if (!added && entry->second.grid != &grid) entry->second = RaisedGrid{&grid, grid.cellSize, grid.spacing};
    // Each axis is raised on its own: with a minimum of 132, a cell of 120 by 150 becomes 132 by
    // 150. The column count stays, so the grid may take more room.
    grid.cellSize = {std::max(grid.cellSize.x, smallestCell), std::max(grid.cellSize.y, smallestCell)};
    grid.spacing = {std::max(grid.spacing.x, smallestGap), std::max(grid.spacing.y, smallestGap)};
}

void ScreenShapeLayout::RaiseList(platform::ScrollList& list, float smallestGap) {
    if (list.spacing >= smallestGap) return;
    auto [entry, added] = _raisedLists.try_emplace(&list, RaisedList{&list, list.spacing});
    if (!added && entry->second.list != &list) entry->second = RaisedList{&list, list.spacing};
    list.spacing = smallestGap;
}

// Gives back the stored sizes to the widgets that still exist, then forgets them, so the next
// short screen records fresh ones.
void ScreenShapeLayout::LowerFromFloors() {
    for (auto& [key, raised] : _raisedFonts) {
        if (raised.label) raised.label->fontSize = raised.own;
    }
    for (auto& [key, raised] : _raisedTargets) {
        if (raised.rect) raised.rect->sizeDelta = raised.ownSizeDelta;
    }
    for (auto& [key, raised] : _raisedGrids) {
        if (raised.grid) {
            raised.grid->cellSize = raised.ownCell;
            raised.grid->spacing = raised.ownSpacing;
        }
    }
    for (auto& [key, raised] : _raisedLists) {
        if (raised.list) raised.list->spacing = raised.ownSpacing;
    }
    _raisedFonts.clear();
    _raisedLists.clear();
    _raisedTargets.clear();
    _raisedGrids.clear();
}

ScreenShapeLayout::Placement ScreenShapeLayout::Read(const platform::RectTransform& rect) {
    // Filled by position, so the order has to match the fields of Placement; all five have the
    // same type, and a swap would still compile.
    return {rect.anchorMin, rect.anchorMax, rect.pivot, rect.anchoredPosition, rect.sizeDelta};
}

// Writes every field that Read returns; the checks for moved widgets rely on reading back exactly
// what was written.
void ScreenShapeLayout::Write(platform::RectTransform& rect, const Placement& placement) {
    rect.anchorMin = placement.anchorMin;
    rect.anchorMax = placement.anchorMax;
    rect.pivot = placement.pivot;
    rect.anchoredPosition = placement.anchoredPosition;
    rect.sizeDelta = placement.sizeDelta;
}

}  // namespace propwash
