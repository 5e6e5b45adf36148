/*
 * Builds the statistics window and leaves in MenuSceneParts the links through which it is later
 * filled and switched. Build makes the window, then the tab and close buttons, then one view for
 * each tab. Each view builder stores its view in statisticsPanelLinks and the parent of its texts
 * or rows in that tab's own links. No figures are written here: the player's labels start empty
 * and the two lists start without rows. The parts' statisticsPanel and menu must be set
 * beforehand, because the button handlers are made from them.
 */
#include "scenes/menu/StatisticsPanelBuilder.h"

#include <cstddef>

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/menu/ScreenShapeLayout.h"
#include "game/widgets/GridLayout.h"
#include "scenes/WidgetKit.h"
#include "scenes/menu/MenuPanelKit.h"
#include "scenes/menu/MenuSceneParts.h"
#include "scenes/menu/MenuTemplates.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace propwash {

using art::ButtonColor;
using art::Palette;
using platform::GameObject;
using platform::Ref;
using platform::Vector2;
using W = WidgetKit;
using K = MenuPanelKit;
using Clicks = WidgetKit::Clicks;

namespace {

// A statistics tab without rows says why it is empty. (A hangar row appears only once a hangar of
// its kind was opened.)
const char* const kNoPlaneRowsText = "Здесь появятся самолёты, на которых вы летали с записью статистики.";
const char* const kNoHangarRowsText =
    "Вы ещё не открывали ангары.\n\nЗдесь появится статистика каждого вида ангаров после первого открытия.";

void BuildPlayerTab(GameObject& window, MenuSceneParts& parts) {
    GameObject& view = K::TabView("PlayerView", window);
    W::AddImage(view, nullptr, Palette::kStatisticsBack, Clicks::PassThrough);
    // Integer division, so the label count must be even: 11 labels would give 5 rows to a column
    // and only 10 lines.
    constexpr int kPerColumn = PlayerStatistics::kLabelCount / 2;
    for (int column = 0; column < 2; ++column) {
        GameObject& labels = W::Spanning("Column", view, {0.5f * static_cast<float>(column), 0.0f},
                                         {0.5f * static_cast<float>(column + 1), 1.0f}, 30.0f, 16.0f, 16.0f, 16.0f);
        for (int row = 0; row < kPerColumn; ++row) {
            // Anchors count up from the bottom, so the rows are taken downward from 1. With 4 rows
            // to a column, row 1 has its top at 0.75 and its bottom at 0.5.
            const float top = 1.0f - static_cast<float>(row) / kPerColumn;
            GameObject& line =
                W::Spanning("Line", labels, {0.0f, top - 1.0f / kPerColumn}, {1.0f, top}, 0.0f, 0.0f, 0.0f, 0.0f);
            // Long lines take two lines in a narrow window's half.
            parts.layout->AddFontSize(W::AddLabel(line, "", 32.0f, Palette::kText, platform::TextAlign::Left), 28.0f);
        }
    }
    // The lines get no links of their own and are reached through this parent. In hierarchy order
    // they run down the left column, then down the right, so swapping the loops would change which
    // label comes where.
    parts.playerStatisticsLinks.parent = &view;
    parts.statisticsPanelLinks.playerStatisticsPanel = &view;
}

void BuildPlaneTab(GameObject& window, MenuSceneParts& parts) {
    GameObject& view = K::TabView("PlaneView", window);
    const char* captions[] = {"Самолёт",   "Полётов",   "Очки",      "Пробег",      "Время",       "Очков ср.",
                              "Дист. ср.", "Скор. ср.", "Время ср.", "Лучший счёт", "Лучшая дист."};
    // Both vertical anchors lie on the view's top edge, so the -64 inset alone gives the header
    // its height. The 72 kept free above the rows is that height plus a gap of 8.
    GameObject& header = W::Spanning("Header", view, {0.0f, 1.0f}, {1.0f, 1.0f}, 8.0f, -64.0f, 8.0f, 0.0f);
    W::AddImage(header, nullptr, Palette::kBar, Clicks::PassThrough);
    // A caption lies between its column's edge and the next one; the stretch before edge 1 gets
    // none. The 11 captions go with 13 edges: column runs from 1 to 11 and reads captions 0 to 10.
    // Change the two arrays together, since a further edge would read past the captions.
    for (std::size_t column = 1; column + 1 < MenuTemplates::kPlaneRowColumns.size(); ++column) {
        GameObject& cell = W::Spanning("Caption", header, {MenuTemplates::kPlaneRowColumns[column], 0.0f},
                                       {MenuTemplates::kPlaneRowColumns[column + 1], 1.0f}, 2.0f, 2.0f, 2.0f, 2.0f);
        parts.layout->AddFontSize(W::AddLabel(cell, captions[column - 1], 20.0f, Palette::kMuted), 18.0f);
    }
    GameObject& rows =
        K::ScrollingGrid("Rows", view, {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, 0.0f, 0.0f, 72.0f, {1600.0f, 104.0f}, 1, true);
    rows.GetComponent<GridLayout>()->spacing = {0.0f, 8.0f};
    // On the tab row, at the view's right.
    const float tabsMiddle = K::kViewBelowTabs + K::kTab.y * 0.5f;
    // The offset is up from the view's top edge, onto the tab row: half a button above the row's
    // middle puts the button's own middle there. 112 is one row's height of 104 plus the spacing
    // of 8, so it has to change along with either.
    K::ScrollButtons(view, *rows.parent(), {1.0f, 1.0f},
                     {-(K::kScrollButton.x + K::kScrollButtonGap), tabsMiddle + K::kScrollButton.y * 0.5f}, 112.0f,
                     *parts.layout);
    K::EmptyNotice(view, rows, kNoPlaneRowsText, 72.0f);
    parts.planeStatisticsLinks.frameParent = &rows;
    parts.planeStatisticsLinks.rowTemplate = MenuTemplates::PlaneStatisticsRow();
    parts.statisticsPanelLinks.planeStatisticsPanel = &view;
}

void BuildHangarTab(GameObject& window, MenuSceneParts& parts) {
    GameObject& view = K::TabView("HangarView", window);
    // Unlike the plane rows, these are not put in a scrolling grid, so they must all fit the view:
    // three rows, for example, take 3 * 220 + 2 * 14 = 688 pixels.
    GameObject& rows = W::Filling("Rows", view);
    auto* layout = rows.AddComponent<GridLayout>();
    layout->columns = 1;
    layout->fitWidth = true;
    layout->cellSize = {1600.0f, 220.0f};
    layout->spacing = {0.0f, 14.0f};
    K::EmptyNotice(view, rows, kNoHangarRowsText, 0.0f);
    // Rows go under the grid, while the tab switches the whole view, which holds the empty notice
    // as well.
    parts.hangarsStatisticsLinks.parent = &rows;
    parts.statisticsPanelLinks.hangarsStatisticsPanel = &view;
}

}  // namespace

void StatisticsPanelBuilder::Build(GameObject& canvas, MenuSceneParts& parts) {
    StatisticsPanel::Links& panel = parts.statisticsPanelLinks;
    GameObject& window = K::WideModal("StatisticsPanel", canvas, "Статистика");
    Ref<StatisticsPanel> tabs = parts.statisticsPanel;
    struct Tab {
        const char* name;
        const char* caption;
        // Passed on as text and not checked against the method beside it, so keep the two in step
        // when renaming.
        const char* handler;
        void (StatisticsPanel::*method)();
        // Points at the field in the parts' links that receives the finished button, so the loop
        // below can fill a different one for each tab.
        Ref<GameObject>* button;
    };
    const Tab entries[] = {
        {"PlayerTab", "Игрок", "OnPlayerStatisticsButtonClicked", &StatisticsPanel::OnPlayerStatisticsButtonClicked,
         &panel.playerStatisticsButton},
        {"PlaneTab", "Самолёты", "OnPlaneStatisticsButtonClicked", &StatisticsPanel::OnPlaneStatisticsButtonClicked,
         &panel.planeStatisticsButton},
        {"HangarTab", "Ангары", "OnHangarStatisticsButtonClicked", &StatisticsPanel::OnHangarStatisticsButtonClicked,
         &panel.hangarStatisticButton},
    };
    // The tabs stand in a row under the header divider, from the inner rim on the left.
    const Vector2 tabAnchor{W::InnerRimCorner({0.0f, 1.0f}).x, 1.0f};
    // Table order is the order from left to right; each tab starts one tab width and a gap of 20
    // after the one before.
    float x = K::kTabInset;
    for (const Tab& entry : entries) {
        platform::Button& button =
            W::AddTab(entry.name, window, tabAnchor, {x, -K::TabsTop(window)}, K::kTab, ButtonColor::Blue,
                      entry.caption, 36.0f, entry.handler, K::Call(tabs, entry.method));
        *entry.button = &button.gameObject();
        x += K::kTab.x + 20.0f;
    }
    K::HeaderCloseButton(window, "OnStatisticsEscapeButtonClick",
                         K::Call(parts.menu, &Menu::OnStatisticsEscapeButtonClick));
    BuildPlayerTab(window, parts);
    BuildPlaneTab(window, parts);
    BuildHangarTab(window, parts);
    // The menu gets the window's parent, not the window itself, so switching that object off takes
    // the window with it.
    parts.menuLinks.panels.statisticsBg = window.parent();
}

}  // namespace propwash
