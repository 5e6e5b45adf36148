/*
 * Makes a modal window with a fixed explanatory text and a close button that calls the menu, and
 * stores the panel in the menu's links.
 */
#include "scenes/menu/HelpPanelBuilder.h"

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "scenes/WidgetKit.h"
#include "scenes/menu/MenuPanelKit.h"
#include "scenes/menu/MenuSceneParts.h"

namespace propwash {

using platform::GameObject;
using W = WidgetKit;
using K = MenuPanelKit;

namespace {

// These sentences state rules that are computed elsewhere, so a change to the statistics has to be
// repeated here. By the rating rule, 90 points in 30 seconds give 3 * 20 = 60.
const char* const kHelpText =
    "Статистика записывается после каждого полёта, пока в настройках включена запись.\n\n"
    "Средние значения считаются по записанным полётам, «Монет за минуту» — по времени в воздухе.\n\n"
    "Рейтинг пилота — очки за секунду полёта, умноженные на 20.\n\n"
    "Любимый самолёт — тот, на котором вы налетали больше всего времени.";

}  // namespace

void HelpPanelBuilder::Build(GameObject& canvas, MenuSceneParts& parts) {
    GameObject& window = W::Modal("PlayerStatisticsPanel", canvas, {1300.0f, 860.0f}, "Справка");
    K::Body(window, kHelpText, 36.0f);
    K::CloseButton(window, "OnPlayerStatisticsEscapeButtonClick",
                   K::Call(parts.menu, &Menu::OnPlayerStatisticsEscapeButtonClick));
    // The parent includes the dim layer, which has to appear and vanish with the window.
    parts.menuLinks.panels.playerStatisticsBg = window.parent();
}

}  // namespace propwash
