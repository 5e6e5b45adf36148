#pragma once

#include <functional>
#include <vector>

#include "base/Rect.h"
#include "base/Vector.h"

namespace propwash::platform {

class Canvas;
class GameObject;
class Scene;

// Lays widgets out in reference pixels (top-left origin, y down) for the current screen size:
// a canvas fills the reference canvas, every widget object sits inside its parent's rect by its
// RectTransform (no RectTransform: the parent's rect), rows of a ScrollList by the list.
class UiLayout {
public:
    struct Visit {
        GameObject& object;
        Rect rect;
        bool visible;  // false for rows scrolled out of their list's view (and their children)
        Rect clip;     // the part of the canvas it can be clicked in: its lists' views, intersected
    };

    // The canvas an object belongs to (its outermost Canvas ancestor or itself), or null.
    static Canvas* CanvasOf(const GameObject& object);
    // The object's rect; an object outside any canvas gets the whole canvas rect.
    static Rect RectOf(const GameObject& object);
    static Rect RectOf(const GameObject& object, Vector2 canvasSize);

    // The canvases of the scene that are active, in drawing order (sortingOrder, then hierarchy).
    static std::vector<Canvas*> CanvasesInDrawOrder(const Scene& scene);
    // Walks a canvas's active subtree in drawing order (pre-order), the canvas object first.
    static void Walk(const Canvas& canvas, Vector2 canvasSize, const std::function<void(const Visit&)>& visit);
};

}  // namespace propwash::platform
