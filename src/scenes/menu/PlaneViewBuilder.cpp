/*
 * Fills the space between the plane list and the menu's buttons, and stores the texts and the
 * spawn point in the menu's links for the menu to fill. From the top down come the name plate, the
 * level button, the spawn point and the properties; their offsets are fixed figures that depend on
 * each other, so moving one means checking its neighbours. Alternative placements and font sizes
 * go to parts.layout.
 */
#include "scenes/menu/PlaneViewBuilder.h"

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/menu/Menu.h"
#include "game/menu/ScreenShapeLayout.h"
#include "scenes/WidgetKit.h"
#include "scenes/menu/MainScreenBuilder.h"
#include "scenes/menu/MenuPanelKit.h"
#include "scenes/menu/MenuSceneParts.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"

namespace propwash {

using art::ButtonColor;
using art::Palette;
using platform::Color;
using platform::GameObject;
using W = WidgetKit;
using Clicks = WidgetKit::Clicks;
using M = MainScreenBuilder;

void PlaneViewBuilder::Build(GameObject& canvas, MenuSceneParts& parts) {
    Menu::Links& menu = parts.menuLinks;
    ScreenShapeLayout& layout = *parts.layout;
    // Each side inset is the neighbouring column's width plus a margin on either side of it, so
    // the view clears the list on the left and the buttons on the right.
    GameObject& view = W::Spanning("PlaneView", canvas, {0.0f, 0.0f}, {1.0f, 1.0f}, M::kListWidth + 2.0f * M::kMargin,
                                   M::kMargin, M::kButtonsWidth + 2.0f * M::kMargin, M::kTopBarHeight + 12.0f);
    layout.AddPlacement(*view.GetComponent<platform::RectTransform>(),
                        W::Span({0.0f, 0.0f}, {1.0f, 1.0f}, M::kNarrowListWidth + 2.0f * M::kMargin, M::kMargin,
                                M::kNarrowButtonsWidth + 2.0f * M::kMargin, M::kTopBarHeight + 12.0f));
    layout.AddCompactPlacement(
        *view.GetComponent<platform::RectTransform>(),
        W::Span({0.0f, 0.0f}, {1.0f, 1.0f}, M::kListWidth + 2.0f * M::kMargin, M::kMargin,
                M::kCompactButtonsWidth + 2.0f * M::kMargin, M::kCompactTopBarHeight + M::kCompactGap));
    GameObject& plate = W::Spanning("NamePlate", view, {0.0f, 1.0f}, {1.0f, 1.0f}, 0.0f, -84.0f, 0.0f, 0.0f);
    W::AddImage(plate, nullptr, Palette::kListBack, Clicks::PassThrough);
    // Sized for the longest names ("Мессершмитт Bf 109 G «Полярный»") on one line.
    menu.planeNameText = &W::AddLabel(W::Filling("PlaneName", plate, 4.0f), "", 42.0f, Color::White());
    layout.AddFontSize(*menu.planeNameText, 29.0f);

    // It starts 92 down, 8 under the 84-high plate, and ends at 92 + 80 = 172; the spawn point's
    // top inset of 186 leaves 14 below it.
    platform::Button& level =
        W::AddButton("LevelButton", view, {0.5f, 1.0f}, {0.0f, -92.0f}, {260.0f, 80.0f}, ButtonColor::Gold, "1 lvl",
                     40.0f, "OnPlaneLvlButtonClick", MenuPanelKit::Call(parts.menu, &Menu::OnPlaneLvlButtonClick));
    // The button's own caption is linked, so that the menu can replace the "1 lvl" it starts with.
    menu.planeLvlText = &W::CaptionOf(level);

    GameObject& spawn = W::Spanning("SpawnPoint", view, {0.0f, 0.42f}, {1.0f, 1.0f}, 30.0f, 10.0f, 30.0f, 186.0f);
    menu.showcase.spawnPoint = &spawn;
    // Narrow: a smaller plane, and the properties in one column under it.
    layout.AddPlacement(*spawn.GetComponent<platform::RectTransform>(),
                        W::Span({0.0f, 0.5f}, {1.0f, 1.0f}, 30.0f, 10.0f, 30.0f, 186.0f));

    // Shares the 0.42 line with the spawn point: properties below, plane above. The narrow
    // placements move both to 0.5; moving only one would open a gap or make them overlap.
    GameObject& properties = W::Spanning("Properties", view, {0.0f, 0.0f}, {1.0f, 0.42f}, 0.0f, 0.0f, 0.0f, 0.0f);
    layout.AddPlacement(*properties.GetComponent<platform::RectTransform>(),
                        W::Span({0.0f, 0.0f}, {1.0f, 0.5f}, 0.0f, 0.0f, 0.0f, 0.0f));
    W::AddImage(properties, nullptr, Palette::kListBack, Clicks::PassThrough);
    // The left texts are the longer ones.
    GameObject& left =
        W::Spanning("LeftProperties", properties, {0.0f, 0.0f}, {0.63f, 1.0f}, 26.0f, 24.0f, 4.0f, 30.0f);
    menu.leftPropertyesText = &W::AddLabel(left, "", 29.0f, Palette::kText, platform::TextAlign::Left);
    GameObject& right =
        W::Spanning("RightProperties", properties, {0.63f, 0.0f}, {1.0f, 1.0f}, 4.0f, 24.0f, 16.0f, 30.0f);
    menu.rightPropertiesText = &W::AddLabel(right, "", 29.0f, Palette::kText, platform::TextAlign::Left);
    // Top-aligned, so that the two columns' lines stay side by side.
    menu.leftPropertyesText->verticalAlignment = platform::TextVerticalAlign::Top;
    menu.rightPropertiesText->verticalAlignment = platform::TextVerticalAlign::Top;
    // Stacked, the left text takes the upper 44% of the box and the right text the lower 56%.
    layout.AddPlacement(*left.GetComponent<platform::RectTransform>(),
                        W::Span({0.0f, 0.56f}, {1.0f, 1.0f}, 30.0f, 0.0f, 24.0f, 24.0f));
    layout.AddPlacement(*right.GetComponent<platform::RectTransform>(),
                        W::Span({0.0f, 0.0f}, {1.0f, 0.56f}, 30.0f, 16.0f, 24.0f, 4.0f));
    // Both texts get the same size, as they do at 29: differing line heights would set paired
    // lines apart.
    layout.AddFontSize(*menu.leftPropertyesText, 27.0f);
    layout.AddFontSize(*menu.rightPropertiesText, 27.0f);
}

}  // namespace propwash
