/*
 * Assembles the repeated parts of the menu's windows out of WidgetKit calls and keeps no state of
 * its own: what is built belongs to the scene objects passed in. A window comes first, since the
 * close button at its bottom, the text body and the tab views turn its height into fixed offsets
 * while they are being built. Those offsets are not worked out again here, so the window needs its
 * final height before its contents are added. Scroll buttons also register a second placement with
 * the ScreenShapeLayout, for the compact screen shape.
 */
#include "scenes/menu/MenuPanelKit.h"

#include <utility>

#include "base/Color.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/art/Palette.h"
#include "game/menu/ScreenShapeLayout.h"
#include "game/widgets/EmptyListNotice.h"
#include "game/widgets/GridLayout.h"
#include "scenes/WidgetKit.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"
#include "ui/ScrollList.h"
#include "ui/UiLayout.h"

namespace propwash {

using art::ButtonColor;
using art::Palette;
using platform::Color;
using platform::GameObject;
using platform::Ref;
using platform::Vector2;
using W = WidgetKit;
using Clicks = WidgetKit::Clicks;

// The modal is made with a throwaway size and an empty title, because Stretch then sizes the
// window from the canvas and the heading gets its own text, font and rect. The window keeps a
// child named "Title", which the code looks up without a null check.
GameObject& MenuPanelKit::WideModal(std::string name, GameObject& canvas, std::string title, float inset) {
    GameObject& window = W::Modal(std::move(name), canvas, {100.0f, 100.0f}, "");
    window.GetComponent<platform::RectTransform>()->Stretch(inset);
    platform::Label& heading = *window.FindChild("Title")->GetComponent<platform::Label>();
    heading.text = std::move(title);
    heading.fontSize = 60.0f;
    auto* headingRect = window.FindChild("Title")->GetComponent<platform::RectTransform>();
    headingRect->anchorMin = {0.0f, 1.0f};
    headingRect->anchorMax = {1.0f, 1.0f};
    headingRect->pivot = {0.5f, 1.0f};
    headingRect->anchoredPosition = {0.0f, -30.0f};
    // With the anchors on both sides, a negative width is a margin: the heading is 800 narrower
    // than the window, 400 free at each end, which leaves room for a 300-wide header button.
    headingRect->sizeDelta = {-800.0f, 100.0f};
    return window;
}

float MenuPanelKit::WindowHeight(const GameObject& window) { return platform::UiLayout::RectOf(window).height; }

platform::Button& MenuPanelKit::CloseButton(GameObject& window, std::string handlerName, std::function<void()> handler,
                                            std::string caption) {
    // The rim is a fraction of the window's height, so it is turned into pixels here; the further
    // 8 keeps the button off the rim.
    const float bottom = W::kInnerRimY * WindowHeight(window) + 8.0f;
    return W::AddButton("CloseButton", window, {0.5f, 0.0f}, {0.0f, bottom}, {360.0f, 104.0f}, ButtonColor::Red,
                        std::move(caption), 42.0f, std::move(handlerName), std::move(handler));
}

platform::Button& MenuPanelKit::HeaderCloseButton(GameObject& window, std::string handlerName,
                                                  std::function<void()> handler) {
    platform::Button& button = W::AddButton("CloseButton", window, {1.0f, 1.0f}, {}, kHeaderButton, ButtonColor::Red,
                                            "Закрыть", 38.0f, std::move(handlerName), std::move(handler));
    // AddButton got an empty offset because the place is set here, from the inner rim's corner
    // instead of the window's. The pivot is the button's own top right corner, so both offsets are
    // negative: 40 to the left and 18 down.
    W::Pin(button.gameObject(), W::InnerRimCorner({1.0f, 1.0f}), {1.0f, 1.0f},
           {-kHeaderButtonInset, -kHeaderButtonDrop});
    return button;
}

platform::Label& MenuPanelKit::Body(GameObject& window, std::string text, float fontSize, float bottom) {
    // The top margin follows the header divider, while the bottom one comes from the caller, who
    // knows what stands under the text.
    const float top = W::HeaderBottom(WindowHeight(window)) + W::kBelowDivider;
    GameObject& body = W::Spanning("Text", window, {0.0f, 0.0f}, {1.0f, 1.0f}, 70.0f, bottom, 70.0f, top);
    auto& label = W::AddLabel(body, std::move(text), fontSize, Palette::kText, platform::TextAlign::Left);
    label.verticalAlignment = platform::TextVerticalAlign::Top;
    return label;
}

void MenuPanelKit::ScrollButtons(GameObject& parent, GameObject& listObject, Vector2 anchor, Vector2 at, float step,
                                 ScreenShapeLayout& layout) {
    // The handlers hold a Ref and test it at each click, so a button that outlives its list does
    // nothing. Up is a negative step, down a positive one.
    Ref<platform::ScrollList> list = listObject.GetComponent<platform::ScrollList>();
    W::AddButton("ScrollUpButton", parent, anchor, at, kScrollButton, ButtonColor::Grey, "▲", 30.0f, "ScrollUp",
                 [list, step] {
                     if (list) list->ScrollBy(-step);
                 });
    W::AddButton("ScrollDownButton", parent, anchor, {at.x + kScrollButton.x + kScrollButtonGap, at.y}, kScrollButton,
                 ButtonColor::Grey, "▼", 30.0f, "ScrollDown", [list, step] {
                     if (list) list->ScrollBy(step);
                 });
    // Must come after both buttons exist, as it finds them by name under the parent. For the same
    // reason a parent should hold one such pair.
    CompactScrollButtons(parent, layout);
}

// The pair keeps the far edge of the second button: both grow towards the first's side.
void MenuPanelKit::CompactScrollButtons(GameObject& parent, ScreenShapeLayout& layout) {
    auto& up = *parent.FindChild("ScrollUpButton")->GetComponent<platform::RectTransform>();
    auto& down = *parent.FindChild("ScrollDownButton")->GetComponent<platform::RectTransform>();
    const Vector2 compact{kCompactScrollButton, kCompactScrollButton};
    // Read from the button's current, tall-screen width: 132 - 76 = 56. The rects must therefore
    // still have their ordinary placement when this runs.
    const float grow = kCompactScrollButton - down.sizeDelta.x;
    ScreenShapeLayout::Placement downPlace{down.anchorMin, down.anchorMax, down.pivot, down.anchoredPosition, compact};
    // Growing about the pivot moves the right edge by grow * (1 - pivot.x), so the button is
    // shifted back by that much. With the pivot at the left (0) it moves 56 to the left, with a
    // centred pivot 28, and with the pivot at the right (1) not at all.
    downPlace.anchoredPosition.x -= grow * (1.0f - down.pivot.x);
    ScreenShapeLayout::Placement upPlace = downPlace;
    upPlace.anchorMin = up.anchorMin;
    upPlace.anchorMax = up.anchorMax;
    // The up button copies the down button's pivot and height on the screen, then stands one
    // button and one gap to its left: 132 + 24 = 156. It keeps its own anchors, so the two line up
    // as long as both buttons share the same anchors.
    upPlace.anchoredPosition.x -= kCompactScrollButton + kCompactScrollButtonGap;
    layout.AddCompactPlacement(up, upPlace);
    layout.AddCompactPlacement(down, downPlace);
}

GameObject& MenuPanelKit::ScrollingGrid(std::string name, GameObject& parent, Vector2 anchorMin, Vector2 anchorMax,
                                        float left, float bottom, float right, float top, Vector2 cell, int columns,
                                        bool fitWidth) {
    GameObject& view = W::Spanning(std::move(name), parent, anchorMin, anchorMax, left, bottom, right, top);
    auto* list = view.AddComponent<platform::ScrollList>();
    // The grid is the list's single row, so padding or spacing here would add to the margins the
    // caller asked for.
    list->padding = 0.0f;
    list->spacing = 0.0f;
    // Clicks and the wheel over the empty parts of the view reach the list.
    W::AddImage(view, nullptr, Color::Clear(), Clicks::Catch);
    GameObject& grid = *view.scene().CreateObject("Grid", &view);
    auto* rect = grid.AddComponent<platform::RectTransform>();
    rect->anchorMin = {0.0f, 0.5f};
    rect->anchorMax = {1.0f, 0.5f};
    // The full width comes from the anchors; the height starts at one cell.
    rect->sizeDelta = {0.0f, cell.y};
    auto* layout = grid.AddComponent<GridLayout>();
    layout->cellSize = cell;
    layout->columns = columns;
    layout->fitWidth = fitWidth;
    layout->clipToParent = true;
    return grid;
}

void MenuPanelKit::EmptyNotice(GameObject& view, GameObject& rows, const char* text, float top) {
    GameObject& notice = W::Spanning("Empty", view, {0.0f, 0.0f}, {1.0f, 1.0f}, 60.0f, 0.0f, 60.0f, top);
    W::AddLabel(notice, text, 34.0f, Palette::kMuted);
    // The watcher is put on the view, not on the notice, so it does not sit on the object that is
    // being shown and hidden.
    auto* watch = view.AddComponent<EmptyListNotice>();
    watch->list = &rows;
    watch->notice = &notice;
}

float MenuPanelKit::TabsTop(const GameObject& window) {
    return W::HeaderBottom(WindowHeight(window)) + kTabsBelowDivider;
}

GameObject& MenuPanelKit::TabView(std::string name, GameObject& window) {
    // Stacks the tab row and its gap under the row's start: 84 + 16 = 100 below TabsTop, or 116
    // below the divider. The side anchors are fractions of the width, so the view follows the rim
    // on a wider or narrower window.
    const float top = TabsTop(window) + kTab.y + kViewBelowTabs;
    return W::Spanning(std::move(name), window, {W::kInnerRimX, 0.0f}, {1.0f - W::kInnerRimX, 1.0f}, kViewInset,
                       kViewBottom, kViewInset, top);
}

}  // namespace propwash
