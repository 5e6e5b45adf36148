/*
 * Sets up an empty scrolling column and gives the menu what it needs to fill it: the list object
 * as the cards' parent and the card template. Boxes are placed for the ordinary screen first; the
 * alternatives for other screen shapes are registered with parts.layout, which must therefore
 * exist already. The header and the list divide the column's height between them, so their figures
 * go in pairs.
 */
#include "scenes/menu/PlaneListBuilder.h"

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/menu/ScreenShapeLayout.h"
#include "scenes/WidgetKit.h"
#include "scenes/menu/MainScreenBuilder.h"
#include "scenes/menu/MenuPanelKit.h"
#include "scenes/menu/MenuSceneParts.h"
#include "scenes/menu/MenuTemplates.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"
#include "ui/ScrollList.h"

namespace propwash {

using art::Palette;
using platform::Color;
using platform::GameObject;
using W = WidgetKit;
using Clicks = WidgetKit::Clicks;
using M = MainScreenBuilder;

void PlaneListBuilder::Build(GameObject& canvas, MenuSceneParts& parts) {
    // Both x anchors lie on the left edge, so the negative right inset sets the far side: the
    // column runs from kMargin to kMargin + kListWidth.
    GameObject& column = W::Spanning("PlaneColumn", canvas, {0.0f, 0.0f}, {0.0f, 1.0f}, M::kMargin, 0.0f,
                                     -(M::kMargin + M::kListWidth), M::kTopBarHeight + 12.0f);
    parts.layout->AddPlacement(*column.GetComponent<platform::RectTransform>(),
                               W::Span({0.0f, 0.0f}, {0.0f, 1.0f}, M::kMargin, 0.0f,
                                       -(M::kMargin + M::kNarrowListWidth), M::kTopBarHeight + 12.0f));
    // Only the top inset differs from the ordinary placement.
    parts.layout->AddCompactPlacement(*column.GetComponent<platform::RectTransform>(),
                                      W::Span({0.0f, 0.0f}, {0.0f, 1.0f}, M::kMargin, 0.0f,
                                              -(M::kMargin + M::kListWidth), M::kCompactTopBarHeight + M::kCompactGap));
    W::AddImage(column, nullptr, Palette::kListBack, Clicks::PassThrough);
    // The top inset of 76 matches the header's height below; change one without the other and a
    // gap opens or the first card starts out covered.
    GameObject& list = W::Spanning("PlaneList", column, {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, 0.0f, 0.0f, 76.0f);
    parts.layout->AddCompactPlacement(
        *list.GetComponent<platform::RectTransform>(),
        W::Span({0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, 0.0f, 0.0f, M::kCompactListHeader + M::kCompactGap));
    auto* scroll = list.AddComponent<platform::ScrollList>();
    scroll->spacing = 10.0f;
    scroll->padding = 10.0f;
    W::AddImage(list, nullptr, Color::Clear(), Clicks::Catch);  // the wheel scrolls between the cards too
    // Drawn after the list: covers cards scrolled out at the top.
    GameObject& header = W::Spanning("ListHeader", column, {0.0f, 1.0f}, {1.0f, 1.0f}, 0.0f, -76.0f, 0.0f, 0.0f);
    // Shorter than the list's compact inset by kCompactGap, which leaves that gap above the list.
    parts.layout->AddCompactPlacement(*header.GetComponent<platform::RectTransform>(),
                                      W::Span({0.0f, 1.0f}, {1.0f, 1.0f}, 0.0f, -M::kCompactListHeader, 0.0f, 0.0f));
    W::AddImage(header, nullptr, Palette::kBar, Clicks::PassThrough);
    // The right inset of 180 keeps the caption off the scroll buttons.
    GameObject& captionBox = W::Spanning("Text", header, {0.0f, 0.0f}, {1.0f, 1.0f}, 10.0f, 4.0f, 180.0f, 4.0f);
    auto& caption = W::AddLabel(captionBox, "Ваши самолёты", 38.0f, Palette::kTitle);
    parts.layout->AddFontSize(caption, 30.0f);
    // Beside two thumb-sized arrows.
    parts.layout->AddCompactPlacement(
        *captionBox.GetComponent<platform::RectTransform>(),
        W::Span({0.0f, 0.0f}, {1.0f, 1.0f}, 10.0f, 4.0f, 2.0f * M::kCompactButtonHeight + 44.0f, 4.0f));
    MenuPanelKit::ScrollButtons(header, list, {1.0f, 0.5f}, {-94.0f, 0.0f}, 142.0f, *parts.layout);
    parts.menuLinks.showcase.parent = &list;
    parts.menuLinks.showcase.planeFrame = MenuTemplates::PlaneCard();
}

}  // namespace propwash
