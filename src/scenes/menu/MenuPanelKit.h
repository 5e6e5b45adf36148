#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include "base/Vector.h"
#include "engine/Ref.h"

namespace propwash {

class ScreenShapeLayout;

namespace platform {
class Button;
class GameObject;
class Label;
}  // namespace platform

// The pieces the menu's panels share, over WidgetKit: the wide and the framed windows' buttons and
// text, scrolling lists and grids, the tab row under a window's header divider, and the handlers
// bound to the scene's components. Reference pixels, as in WidgetKit.
class MenuPanelKit {
public:
    // The small buttons that scroll a list.
    static constexpr platform::Vector2 kScrollButton{76.0f, 64.0f};
    static constexpr float kScrollButtonGap = 8.0f;
    // The buttons in a wide window's header band: inside the inner rim, off its rounded corners, and
    // centred in the band above the divider.
    static constexpr platform::Vector2 kHeaderButton{300.0f, 90.0f};
    static constexpr float kHeaderButtonInset = 40.0f;  // from the inner rim's side, clear of the corner
    static constexpr float kHeaderButtonDrop = 18.0f;   // below the inner rim's top
    // A window's tabs: a row under the header divider, and the views under them.
    static constexpr platform::Vector2 kTab{300.0f, 84.0f};
    static constexpr float kTabInset = 24.0f;  // from the inner rim on the left
    static constexpr float kTabsBelowDivider = 16.0f;
    static constexpr float kViewBelowTabs = 16.0f;
    static constexpr float kViewInset = 24.0f;   // from the inner rim on the sides, clear of its corners
    static constexpr float kViewBottom = 70.0f;  // above the window's bottom, clear of the rim

    // A handler that calls a method of one of the scene's components while the component exists.
    template <class T>
    static std::function<void()> Call(std::type_identity_t<platform::Ref<T>> target, void (T::*method)()) {
        return [target, method] {
            if (target) (target.get()->*method)();
        };
    }

    // A full-height modal whose window fills the canvas less an inset; returns the window.
    static platform::GameObject& WideModal(std::string name, platform::GameObject& canvas, std::string title,
                                           float inset = 34.0f);
    // The window's height in reference pixels (it does not depend on the screen's width).
    static float WindowHeight(const platform::GameObject& window);
    // The close button just above the inner rim at the bottom of a window.
    static platform::Button& CloseButton(platform::GameObject& window, std::string handlerName,
                                         std::function<void()> handler, std::string caption = "Закрыть");
    // The close button at the top right of a wide window.
    static platform::Button& HeaderCloseButton(platform::GameObject& window, std::string handlerName,
                                               std::function<void()> handler);
    // A text block inside a window, from a little below the header divider down to `bottom` above the
    // window's bottom (the close button's room).
    static platform::Label& Body(platform::GameObject& window, std::string text, float fontSize, float bottom = 170.0f);

    // Two small buttons that scroll a list by a step (reference pixels), for players without a wheel.
    // The first sits at `at` from `anchor` (its pivot there too), the second to its right; on a short
    // screen both are thumb-sized, the pair ending where it ends on a tall one.
    static void ScrollButtons(platform::GameObject& parent, platform::GameObject& listObject, platform::Vector2 anchor,
                              platform::Vector2 at, float step, ScreenShapeLayout& layout);
    // Again after the pair was moved: the compact pair ends where the moved one ends.
    static void CompactScrollButtons(platform::GameObject& parent, ScreenShapeLayout& layout);
    static constexpr float kCompactScrollButton = 132.0f;
    static constexpr float kCompactScrollButtonGap = 24.0f;
    // A scrolling view whose one row is a grid that shows only the cells wholly inside the view;
    // returns the grid. The view spans its parent between the anchors less the margins, as Spanning.
    static platform::GameObject& ScrollingGrid(std::string name, platform::GameObject& parent,
                                               platform::Vector2 anchorMin, platform::Vector2 anchorMax, float left,
                                               float bottom, float right, float top, platform::Vector2 cell,
                                               int columns, bool fitWidth);
    // A line in the middle of a list's view, shown while the list has no rows; `top` keeps it under
    // the view's header.
    static void EmptyNotice(platform::GameObject& view, platform::GameObject& rows, const char* text, float top);

    // How far below the window's top its tab row starts.
    static float TabsTop(const platform::GameObject& window);
    // A tab's view: under the tab row, inside the inner rim.
    static platform::GameObject& TabView(std::string name, platform::GameObject& window);
};

}  // namespace propwash
