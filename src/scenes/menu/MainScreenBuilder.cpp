/*
 * Assembles the menu's main screen on the canvas: background, plane list, plane view, button
 * column, top bar and store notice. Siblings are drawn in the order they are made, so the order of
 * the calls decides what covers what. Widgets that change later are noted in the shared parts, and
 * their placements for other screen shapes are registered with the shared layout. Button clicks go
 * to the menu component held in those parts.
 */
#include "scenes/menu/MainScreenBuilder.h"

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/art/SpriteLibrary.h"
#include "game/menu/Menu.h"
#include "game/menu/ScreenShapeLayout.h"
#include "game/menu/StoreNotice.h"
#include "scenes/WidgetKit.h"
#include "scenes/menu/MenuPanelKit.h"
#include "scenes/menu/MenuSceneParts.h"
#include "scenes/menu/PlaneListBuilder.h"
#include "scenes/menu/PlaneViewBuilder.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"

namespace propwash {

using art::ButtonColor;
using art::Palette;
using platform::Color;
using platform::GameObject;
using platform::Ref;
using platform::Vector2;
using W = WidgetKit;
using K = MenuPanelKit;
using Clicks = WidgetKit::Clicks;
using M = MainScreenBuilder;

namespace {

// The offline marker's right edge from the bar's, and its width.
constexpr float kOfflineRight = 420.0f;
// The narrow title's place is worked out from this width too, so a wider marker pushes that title
// left.
constexpr float kOfflineWidth = 190.0f;

// A compact button's place in a two-column grid at the top of its parent.
ScreenShapeLayout::Placement CompactCell(int column, int row, float width = M::kCompactButtonWidth) {
    // Columns and rows advance by one button plus one gap. The row offset is negated below because
    // y points up: row 2 lies two such steps under the parent's top. A wider cell keeps its left
    // edge and grows to the right.
    const float x = static_cast<float>(column) * (M::kCompactButtonWidth + M::kCompactGap);
    const float y = static_cast<float>(row) * (M::kCompactButtonHeight + M::kCompactGap);
    return {{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {x, -y}, {width, M::kCompactButtonHeight}};
}

// Builds the right-hand column from the top down, with Play fixed to its foot. Each button gets a
// normal place in one stack and a compact place in a grid of two columns; both are counted by the
// same helper, so the order of the calls is the order on screen.
void BuildMenuButtons(GameObject& canvas, MenuSceneParts& parts) {
    Ref<Menu> menu = parts.menu;
    // The left inset is negative because both side anchors are on the canvas's right edge: it
    // moves the left edge out by the margin plus the column's width. The narrow and compact
    // placements below differ in that width, and the compact one also in the height left for the
    // bar.
    GameObject& column =
        W::Spanning("MenuButtons", canvas, {1.0f, 0.0f}, {1.0f, 1.0f}, -(M::kMargin + M::kButtonsWidth), M::kMargin,
                    M::kMargin, M::kTopBarHeight + 12.0f);
    parts.layout->AddPlacement(*column.GetComponent<platform::RectTransform>(),
                               W::Span({1.0f, 0.0f}, {1.0f, 1.0f}, -(M::kMargin + M::kNarrowButtonsWidth), M::kMargin,
                                       M::kMargin, M::kTopBarHeight + 12.0f));
    parts.layout->AddCompactPlacement(*column.GetComponent<platform::RectTransform>(),
                                      W::Span({1.0f, 0.0f}, {1.0f, 1.0f}, -(M::kMargin + M::kCompactButtonsWidth),
                                              M::kMargin, M::kMargin, M::kCompactTopBarHeight + M::kCompactGap));
    const Vector2 size{M::kButtonsWidth, 92.0f};
    const float step = 104.0f;
    struct Entry {
        const char* name;
        const char* caption;
        const char* handler;
        void (Menu::*method)();
        ButtonColor colour;
    };
    // Adding a row here moves everything after it, including the statistics group, since their
    // places come from the running counters.
    const Entry entries[] = {
        {"ShopButton", "Магазин", "OnShopButtonCLick", &Menu::OnShopButtonCLick, ButtonColor::Orange},
        {"TasksButton", "Задания", "OnTasksButtonCLick", &Menu::OnTasksButtonCLick, ButtonColor::Blue},
        {"TrialsButton", "Испытания", "OnTrialsButtonCLick", &Menu::OnTrialsButtonCLick, ButtonColor::Blue},
        {"AviatecaButton", "Авиатека", "OnAviatecaButtonCLick", &Menu::OnAviatecaButtonCLick, ButtonColor::Blue},
    };
    // The buttons span the column, whatever width the column has.
    float top = 0.0f;
    int slot = 0;  // two to a row on a short screen
    // The counters are captured by reference, so each call moves on to the next place. With a step
    // of 104 and a height of 92 there are 12 pixels between buttons.
    auto place = [&top, &slot, size, step, &parts](platform::Button& button) {
        // Replaces the anchor and size the button was made with, so that it follows the column's
        // width.
        W::AcrossTop(button.gameObject(), top, size.y);
        parts.layout->AddCompactPlacement(*button.GetComponent<platform::RectTransform>(),
                                          CompactCell(slot % 2, slot / 2));
        top += step;
        ++slot;
    };
    for (const Entry& entry : entries) {
        place(W::AddButton(entry.name, column, {0.5f, 1.0f}, {}, size, entry.colour, entry.caption, 40.0f,
                           entry.handler, K::Call(menu, entry.method)));
    }
    place(W::AddButton("SettingsButton", column, {0.5f, 1.0f}, {}, size, ButtonColor::Grey, "Настройки", 40.0f,
                       "OnSettingsButtonCLick", K::Call(menu, &Menu::OnSettingsButtonCLick)));
    // Hidden until the first recorded flight: there is nothing to show before it.
    GameObject& stats = W::Widget("StatsButtons", column, {0.5f, 1.0f}, {}, {M::kButtonsWidth, step + size.y});
    // Five buttons stand above, so the group starts at 5 * 104 = 520 and is two buttons with one
    // gap high: 104 + 92 = 196.
    W::AcrossTop(stats, top, step + size.y);
    // Rounds up to the first row with no button in it: after five buttons, (5 + 1) / 2 = 3, as the
    // fifth has half of row 2 to itself.
    const int statsRow = (slot + 1) / 2;
    parts.layout->AddCompactPlacement(*stats.GetComponent<platform::RectTransform>(),
                                      CompactCell(0, statsRow, M::kCompactButtonsWidth));
    // The next two buttons are children of the group and are placed from its own top, so the
    // counters start again. On a short screen they share row 0.
    top = 0.0f;
    slot = 0;
    place(W::AddButton("StatisticsButton", stats, {0.5f, 1.0f}, {}, size, ButtonColor::Blue, "Статистика", 40.0f,
                       "OnStatisticsButtonCLick", K::Call(menu, &Menu::OnStatisticsButtonCLick)));
    place(W::AddButton("PlayerStatisticsButton", stats, {0.5f, 1.0f}, {}, size, ButtonColor::Blue, "Справка", 40.0f,
                       "OnPlayerStatisticsButtonCLick", K::Call(menu, &Menu::OnPlayerStatisticsButtonCLick)));
    parts.menuLinks.statsButtons = &stats;
    // Found by name, so this string and the name in the table above have to stay the same.
    parts.trialsLinks.trialsPanelButton = column.FindChild("TrialsButton");
    platform::Button& play =
        W::AddButton("PlayButton", column, {0.5f, 0.0f}, {}, {M::kButtonsWidth, 160.0f}, ButtonColor::Green, "Играть",
                     72.0f, "OnPlayButtonClick", K::Call(menu, &Menu::OnPlayButtonClick));
    // Anchoring to both sides with a width delta of 0 makes Play as wide as the column in every
    // layout, while its height stays 160 above the foot.
    auto* playRect = play.GetComponent<platform::RectTransform>();
    playRect->anchorMin = {0.0f, 0.0f};
    playRect->anchorMax = {1.0f, 0.0f};
    playRect->pivot = {0.5f, 0.0f};
    playRect->sizeDelta = {0.0f, 160.0f};
}

// Fills the bar from both ends: coin and money from the left, account button and offline marker
// from the right, the title between them. Only the bar's and the account button's heights change
// on a short screen.
void BuildTopBar(GameObject& canvas, MenuSceneParts& parts) {
    Menu::Links& menu = parts.menuLinks;
    GameObject& bar = W::Spanning("TopBar", canvas, {0.0f, 1.0f}, {1.0f, 1.0f}, 0.0f, -M::kTopBarHeight, 0.0f, 0.0f);
    parts.layout->AddCompactPlacement(*bar.GetComponent<platform::RectTransform>(),
                                      W::Span({0.0f, 1.0f}, {1.0f, 1.0f}, 0.0f, -M::kCompactTopBarHeight, 0.0f, 0.0f));
    // Catches clicks, so a list row scrolled under the bar can't be pressed through it.
    W::AddImage(bar, nullptr, Palette::kBar, Clicks::Catch);
    W::AddImage(W::Widget("Coin", bar, {0.0f, 0.5f}, {26.0f, 0.0f}, {76.0f, 76.0f}), art::SpriteLibrary::Coin(),
                Color::White(), Clicks::PassThrough);
    GameObject& money = W::Widget("MoneyText", bar, {0.0f, 0.5f}, {118.0f, 0.0f}, {460.0f, 90.0f});
    menu.moneyText = &W::AddLabel(money, "0", 58.0f, Palette::kMoney, platform::TextAlign::Left);
    // Centred, it ends at 1240 on a bar 1920 wide, before the marker's left edge at 1310. On a bar
    // 1600 wide it would end at 1080, past the marker's edge at 990, hence the second placement.
    GameObject& title = W::Widget("Title", bar, {0.5f, 0.5f}, {0.0f, 0.0f}, {560.0f, 90.0f});
    platform::Label& titleText = W::AddLabel(title, "PROPWASH", 60.0f, Palette::kTitle);
    // On a narrow bar the middle runs into the offline marker: the title sits just left of it.
    parts.layout->AddPlacement(
        *title.GetComponent<platform::RectTransform>(),
        {{1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}, {-(kOfflineRight + kOfflineWidth + 16.0f), 0.0f}, {340.0f, 90.0f}});
    parts.layout->AddFontSize(titleText, 54.0f);

    // Its right edge is 420 from the bar's; the account button takes 22 + 380 = 402 of that, which
    // leaves 18 pixels between them.
    GameObject& offline = W::Widget("OfflineMarker", bar, {1.0f, 0.5f}, {-kOfflineRight, 0.0f}, {kOfflineWidth, 66.0f});
    W::AddImage(offline, nullptr, Palette::kOffline, Clicks::PassThrough);
    W::AddLabel(W::Filling("Text", offline, 4.0f), "Офлайн", 34.0f, Color::White());
    menu.offlineGameImg = &offline;

    platform::Button& account =
        W::AddButton("AccountButton", bar, {1.0f, 0.5f}, {-22.0f, 0.0f}, {380.0f, 90.0f}, ButtonColor::Blue,
                     "Подключиться", 38.0f, "ChangeAccount", K::Call(parts.menu, &Menu::ChangeAccount));
    menu.logoutButtonText = &W::CaptionOf(account);
    auto* accountRect = account.GetComponent<platform::RectTransform>();
    // Repeats the button's current anchors, pivot and position, so only the height differs. It has
    // to be read after the button has been placed.
    ScreenShapeLayout::Placement compactAccount{accountRect->anchorMin,
                                                accountRect->anchorMax,
                                                accountRect->pivot,
                                                accountRect->anchoredPosition,
                                                {380.0f, M::kCompactButtonHeight}};
    parts.layout->AddCompactPlacement(*accountRect, compactAccount);
}

// Under every panel, at the foot of the plane's properties, between the list and Play, where it hides
// no button; clicks pass.
void BuildStoreNotice(GameObject& canvas) {
    // On a canvas 1920 wide the banner runs from 610 to 1500, its middle 95 pixels right of the
    // canvas's.
    GameObject& banner = W::Widget("StoreNotice", canvas, {0.5f, 0.0f}, {95.0f, 14.0f}, {890.0f, 84.0f});
    W::AddImage(banner, nullptr, art::Palette::kListBack, Clicks::PassThrough);
    GameObject& line = W::Filling("Text", banner, 8.0f);
    platform::Label& text = W::AddLabel(line, "", 25.0f, art::Palette::kSaveNotice);
    // The component sits on the canvas itself and reaches the banner and its text through the
    // links.
    canvas.AddComponent<StoreNotice>()->SetLinks({.banner = &banner, .text = &text});
}

}  // namespace

// The layout in parts is dereferenced without a check and the menu is bound into the button
// handlers, so both have to be set before this call.
void MainScreenBuilder::Build(GameObject& canvas, MenuSceneParts& parts) {
    W::AddImage(W::Filling("Background", canvas), art::SpriteLibrary::Background(), Palette::kMenuBackgroundTint,
                Clicks::PassThrough);
    // Drawing order: the list, the plane, the buttons, then the bar, which covers list rows
    // scrolled out at the top.
    PlaneListBuilder::Build(canvas, parts);
    PlaneViewBuilder::Build(canvas, parts);
    BuildMenuButtons(canvas, parts);
    BuildTopBar(canvas, parts);
    // Comes last, so the banner is drawn over whatever the earlier steps put at the foot of the
    // screen.
    BuildStoreNotice(canvas);
}

}  // namespace propwash
