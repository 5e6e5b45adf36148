/*
 * Lays out the news window: the text, a strip of plane pictures under it and a close button that
 * calls the menu. The strip carries both the CreateObj component, which gets the picture template
 * and the strip as parent, and the grid that arranges the strip's children.
 */
#include "scenes/menu/ChangelogPanelBuilder.h"

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/menu/CreateObj.h"
#include "game/widgets/GridLayout.h"
#include "scenes/WidgetKit.h"
#include "scenes/menu/MenuPanelKit.h"
#include "scenes/menu/MenuSceneParts.h"
#include "scenes/menu/MenuTemplates.h"

namespace propwash {

using platform::GameObject;
using W = WidgetKit;
using K = MenuPanelKit;

namespace {

// The last line introduces the pictures, so new items go above it.
const char* const kChangelogText =
    "Версия 14\n\n"
    "• Новая авиатека: все самолёты игры с сортировкой по дате и по редкости.\n"
    "• Статистика по самолётам и ангарам, рейтинг пилота.\n"
    "• Уровни самолётов до 50 и панель опыта.\n"
    "• Выбор музыки в меню, громкость музыки и звуков.\n"
    "• Новые самолёты:";

}  // namespace

void ChangelogPanelBuilder::Build(GameObject& canvas, MenuSceneParts& parts) {
    GameObject& window = W::Modal("ChangelogPanel", canvas, {1400.0f, 920.0f}, "Что нового");
    K::Body(window, kChangelogText, 34.0f, 400.0f);
    // The negative top inset puts the upper edge 380 pixels above the window's foot, so the strip
    // is 220 high and 1400 - 2 * 70 = 1260 wide. Four cells with their gaps need 4 * 290 + 3 * 16
    // = 1208.
    GameObject& pictures = W::Spanning("NewPlanes", window, {0.0f, 0.0f}, {1.0f, 0.0f}, 70.0f, 160.0f, 70.0f, -380.0f);
    // The pictures first, then the grid that places them, in the frame the panel opens.
    parts.changelogPictures = pictures.AddComponent<CreateObj>();
    auto* layout = pictures.AddComponent<GridLayout>();
    layout->cellSize = {290.0f, 150.0f};
    layout->spacing = {16.0f, 10.0f};
    parts.changelogPictures->parent = &pictures;
    parts.changelogPictures->PP = MenuTemplates::Picture();
    K::CloseButton(window, "OnChangelogEscapeButtonClick", K::Call(parts.menu, &Menu::OnChangelogEscapeButtonClick));
    parts.menuLinks.panels.changelogPanel = window.parent();
}

}  // namespace propwash
