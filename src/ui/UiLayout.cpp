/*
 * Computes widget rects from the canvas down and finds the canvases to draw. ChildRect is the one
 * placement rule, used both by RectOf, which recurses up through the parents for a single object,
 * and by Walk, which carries rect, visibility and clip down a whole subtree, so the two agree.
 * Nothing is cached here: each call works from the hierarchy as it stands.
 */
#include "ui/UiLayout.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"
#include "ui/ScrollList.h"

namespace propwash::platform {
namespace {

// A ScrollList on the parent is asked first, so a row's own RectTransform is not consulted here.
Rect ChildRect(const GameObject& parent, const Rect& parentRect, const GameObject& child) {
    if (const ScrollList* list = parent.GetComponent<ScrollList>()) return list->RowRect(child, parentRect);
    if (const RectTransform* rect = child.GetComponent<RectTransform>()) return rect->ComputeRect(parentRect);
    return parentRect;
}

Rect Intersect(const Rect& a, const Rect& b) {
    float left = std::max(a.x, b.x);
    float top = std::max(a.y, b.y);
    float right = std::min(a.xMax(), b.xMax());
    float bottom = std::min(a.yMax(), b.yMax());
    // Rects that do not meet give size zero, not a negative one: x spans 0 to 10 and 20 to 30 give
    // left 20, right 10, width 0.
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

void WalkFrom(const GameObject& object, const Rect& rect, bool visible, const Rect& clip,
              const std::function<void(const UiLayout::Visit&)>& visit) {
    visit({const_cast<GameObject&>(object), rect, visible, clip});
    const ScrollList* list = object.GetComponent<ScrollList>();
    // Only the children are narrowed to the list's rect; the list object itself keeps the clip it
    // was given. Nested lists intersect step by step.
    Rect childClip = list ? Intersect(clip, rect) : clip;
    for (int i = 0; i < object.childCount(); ++i) {
        const GameObject& child = *object.GetChild(i);
        if (!child.activeSelf()) continue;
        Rect childRect = ChildRect(object, rect, child);
        // Rows out of view are still visited, marked not visible, and the mark passes on to
        // everything below them.
        bool childVisible = visible && (!list || list->RowVisible(childRect, rect));
        WalkFrom(child, childRect, childVisible, childClip, visit);
    }
}

}  // namespace

Canvas* UiLayout::CanvasOf(const GameObject& object) {
    Canvas* outermost = nullptr;
    for (const GameObject* each = &object; each; each = each->parent()) {
        // Overwritten on the way up, so the last canvas found, the outermost, wins.
        if (Canvas* canvas = each->GetComponent<Canvas>()) outermost = canvas;
    }
    return outermost;
}

Rect UiLayout::RectOf(const GameObject& object) { return RectOf(object, Canvas::ReferenceSize()); }

Rect UiLayout::RectOf(const GameObject& object, Vector2 canvasSize) {
    Rect whole{0.0f, 0.0f, canvasSize.x, canvasSize.y};
    const GameObject* parent = object.parent();
    if (!parent) return whole;
    // Only the outermost canvas fills the whole size; a nested one is placed like any other child.
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && CanvasOf(object) == canvas) return whole;
    return ChildRect(*parent, RectOf(*parent, canvasSize), object);
}

std::vector<Canvas*> UiLayout::CanvasesInDrawOrder(const Scene& scene) {
    std::vector<Canvas*> canvases;
    scene.VisitActiveComponents([&canvases](Component& component) {
        auto* canvas = dynamic_cast<Canvas*>(&component);
        if (canvas && canvas->enabled() && CanvasOf(canvas->gameObject()) == canvas) canvases.push_back(canvas);
        return true;
    });
    // Stable, so canvases with equal sortingOrder stay in the order the scene visited them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

void UiLayout::Walk(const Canvas& canvas, Vector2 canvasSize, const std::function<void(const Visit&)>& visit) {
    const GameObject& object = canvas.gameObject();
    // Checks the ancestors too. WalkFrom looks only at each child's own activeSelf, which is
    // enough once this holds.
    if (!object.activeInHierarchy()) return;
    Rect whole = RectOf(object, canvasSize);
    WalkFrom(object, whole, true, whole, visit);
}

}  // namespace propwash::platform
