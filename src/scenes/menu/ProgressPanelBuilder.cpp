/*
 * Builds the tasks panel and the trials panel from one set of templates. What differs in text sits
 * in a Names table, what differs in type in a Wiring table of member pointers. The steps pass
 * their results along in a Built record: the window first, then the tab row and the lists, the
 * compact placements derived from them, the renewal question, and at last Link, which writes the
 * objects into the screen's and the menu's links. BuildTasks and BuildTrials choose the tables and
 * hand on the one label that only their screen links.
 */
#include "scenes/menu/ProgressPanelBuilder.h"

#include <array>

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/menu/ScreenShapeLayout.h"
#include "scenes/WidgetKit.h"
#include "scenes/menu/MenuPanelKit.h"
#include "scenes/menu/MenuSceneParts.h"
#include "scenes/menu/MenuTemplates.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"
#include "ui/ScrollList.h"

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

// The object names, captions and handler names of one of the two panels.
struct ProgressPanelBuilder::Names {
    // The name is also the stem of another: CompactTabRow finds the tab's face as name + "Face".
    struct Tab {
        const char* name;
        const char* caption;
        const char* handler;
        const char* list;  // the tab's list of rows
    };
    const char* panel;
    const char* title;
    const char* closeHandler;
    void (Menu::*close)();
    std::array<Tab, 2> tabs;
    const char* reloadHandler;
    const char* renewalPanel;
    const char* renewalTitle;
    const char* renewalPrice;  // what the price says until the screen fills it
    bool coupons;              // the coupon balance in the header band
};

// What the panel's buttons call on its screen component, and where the screen's links take what
// the two screens name apart: the second tab, its list (as the rows' parent and as the scrolling
// view), the row template and the renewal panel; and the menu's link to the panel.
template <class Screen>
struct ProgressPanelBuilder::Wiring {
    using Links = typename Screen::Links;
    // Index 0 is the day tab, in the same order as Names::tabs, since BuildTabRow pairs the two
    // arrays by index.
    std::array<void (Screen::*)(), 2> tabs;
    void (Screen::*reload)();  // opens the renewal question
    void (Screen::*accept)();
    void (Screen::*cancel)();
    // Pointers to members of the screen's Links, because the two screens name these fields
    // differently; fields they share, such as dayTasksButton, are set by name in Link.
    Ref<GameObject> Links::*secondTab;
    Ref<GameObject> Links::*secondParent;
    Ref<GameObject> Links::*secondView;
    platform::Prefab Links::*row;
    Ref<GameObject> Links::*renewal;
    Ref<GameObject> MenuPanels::Links::*panel;
};

// Carries the parts from one build step to the next. A pointer is null until its step has run, and
// coupons stays null when Names::coupons is false.
struct ProgressPanelBuilder::Built {
    GameObject* panel = nullptr;
    std::array<GameObject*, 2> tabs{};
    std::array<GameObject*, 2> lists{};
    platform::Label* countdown = nullptr;
    GameObject* reload = nullptr;
    GameObject* renewal = nullptr;
    platform::Label* question = nullptr;
    platform::Label* price = nullptr;
    platform::Label* coupons = nullptr;
};

namespace {

// Sized so that the row keeps apart on a 4:3 screen too.
constexpr Vector2 kProgressTab{260.0f, 84.0f};
constexpr Vector2 kRenewalButton{260.0f, 84.0f};
// On the ordinary row the tabs take 260 + 20 + 260 = 540 from the left, the button and countdown
// 260 + 20 + 380 = 660 from the right, so the window needs 1200 plus an inset at each end.
constexpr float kCountdownWidth = 380.0f;

// Designated initialisers must follow the order of the declaration, and a field left out becomes
// null or false without an error, so a new field belongs in both tables.
constexpr ProgressPanelBuilder::Names kTaskNames{
    .panel = "TasksPanel",
    .title = "Задания",
    .closeHandler = "OnTasksEscapeButtonClick",
    .close = &Menu::OnTasksEscapeButtonClick,
    .tabs = {{{"DayTab", "Ежедневные", "OnDayTasksButtonClicked", "DayTasks"},
              {"WeekTab", "Еженедельные", "OnWeekTasksButtonClicked", "WeekTasks"}}},
    .reloadHandler = "CreateReloadTasksBg",
    .renewalPanel = "ReloadTasksPanel",
    .renewalTitle = "Обновить задания",
    .renewalPrice = "",
    .coupons = false};
constexpr ProgressPanelBuilder::Wiring<TasksInMenu> kTaskWiring{
    .tabs = {&TasksInMenu::OnDayTasksButtonClicked, &TasksInMenu::OnWeekTasksButtonClicked},
    .reload = &TasksInMenu::CreateReloadTasksBg,
    .accept = &TasksInMenu::OnReloadTasksButtonClicked,
    .cancel = &TasksInMenu::EscapeReloadingBg,
    .secondTab = &TasksInMenu::Links::weekTasksButton,
    .secondParent = &TasksInMenu::Links::weekParent,
    .secondView = &TasksInMenu::Links::scrollViewWeek,
    .row = &TasksInMenu::Links::tasksTemplate,
    .renewal = &TasksInMenu::Links::reloadTasksBg,
    .panel = &MenuPanels::Links::tasksBg};

// BuildTrials hands no price label on, so the price text has to be right from the start.
constexpr ProgressPanelBuilder::Names kTrialNames{
    .panel = "TrialsPanel",
    .title = "Испытания",
    .closeHandler = "OnTrialsEscapeButtonClick",
    .close = &Menu::OnTrialsEscapeButtonClick,
    .tabs = {{{"DayTab", "Ежедневные", "OnDayTrialsButtonClicked", "DayTrials"},
              {"GeneralTab", "Месячные", "OnGeneralTrialsButtonClicked", "GeneralTrials"}}},
    .reloadHandler = "CreateReloadTrialsBg",
    .renewalPanel = "ReloadTrialsPanel",
    .renewalTitle = "Обновить испытания",
    .renewalPrice = "Бесплатно",
    .coupons = true};
constexpr ProgressPanelBuilder::Wiring<TrialsInMenu> kTrialWiring{
    .tabs = {&TrialsInMenu::OnDayTrialsButtonClicked, &TrialsInMenu::OnGeneralTrialsButtonClicked},
    .reload = &TrialsInMenu::CreateReloadTrialsBg,
    .accept = &TrialsInMenu::OnReloadTasksButtonClicked,
    .cancel = &TrialsInMenu::EscapeReloadingBg,
    .secondTab = &TrialsInMenu::Links::generalTasksButton,
    .secondParent = &TrialsInMenu::Links::generalParent,
    .secondView = &TrialsInMenu::Links::scrollViewGeneral,
    .row = &TrialsInMenu::Links::trialsTemplate,
    .renewal = &TrialsInMenu::Links::reloadTrialsBg,
    .panel = &MenuPanels::Links::trialsBg};

// The coupon balance in the header band, where the collection has its sort button.
platform::Label& Coupons(GameObject& window) {
    GameObject& coupons = W::Widget("Coupons", window, {0.0f, 1.0f}, {}, {360.0f, K::kHeaderButton.y});
    W::Pin(coupons, W::InnerRimCorner({0.0f, 1.0f}), {0.0f, 1.0f}, {K::kHeaderButtonInset, -K::kHeaderButtonDrop});
    W::AddLabel(W::Spanning("Caption", coupons, {0.0f, 0.0f}, {0.55f, 1.0f}, 0.0f, 0.0f, 0.0f, 0.0f), "Купоны:", 36.0f,
                Palette::kMuted, platform::TextAlign::Left);
    return W::AddLabel(W::Spanning("CouponsText", coupons, {0.55f, 0.0f}, {1.0f, 1.0f}, 0.0f, 0.0f, 0.0f, 0.0f), "0",
                       40.0f, Palette::kMoney, platform::TextAlign::Left);
}

// On a short screen the tab row is thumb-tall and wider, a little lower (clear of the header's close
// button), and the lists start under it.
constexpr Vector2 kCompactTab{380.0f, 132.0f};
constexpr float kCompactTabRowDrop = 40.0f;

// Copies the object's present anchors, pivot and x, moves it down by drop and gives it the new
// size. y grows upwards, so -100 with a drop of 40 becomes -140. It reads the placement in force,
// so call it only after the ordinary one is set.
ScreenShapeLayout::Placement Lowered(const GameObject& object, float drop, Vector2 size) {
    const auto& rect = *object.GetComponent<platform::RectTransform>();
    return {
        rect.anchorMin, rect.anchorMax, rect.pivot, {rect.anchoredPosition.x, rect.anchoredPosition.y - drop}, size};
}

void CompactTabRow(ScreenShapeLayout& layout, const std::array<GameObject*, 2>& tabs, GameObject& reload,
                   GameObject& countdown, const std::array<GameObject*, 2>& lists);

// One tab's list of rows (the rows are the list's children).
GameObject& ProgressList(const char* name, GameObject& window) {
    GameObject& view = K::TabView(name, window);
    auto* list = view.AddComponent<platform::ScrollList>();
    list->spacing = 10.0f;
    list->padding = 6.0f;
    W::AddImage(view, nullptr, Color::Clear(), Clicks::Catch);  // the wheel scrolls between the rows too
    return view;
}

}  // namespace

namespace {

// Derives the compact placements of the tab row and the lists from their ordinary ones, so all of
// these must already stand in their ordinary places.
void CompactTabRow(ScreenShapeLayout& layout, const std::array<GameObject*, 2>& tabs, GameObject& reload,
                   GameObject& countdown, const std::array<GameObject*, 2>& lists) {
    // x is worked out anew: at the ordinary step of 280 the 380-wide tabs would overlap, so they
    // go 380 + 24 = 404 apart.
    float x = K::kTabInset;
    for (GameObject* tab : tabs) {
        auto* rect = tab->GetComponent<platform::RectTransform>();
        ScreenShapeLayout::Placement compact = Lowered(*tab, kCompactTabRowDrop, kCompactTab);
        compact.anchoredPosition.x = x;
        layout.AddCompactPlacement(*rect, compact);
        // The tab's face lies under it, a sibling of its own.
        if (GameObject* face = tab->parent()->FindChild(tab->name + "Face")) {
            // The face gets the same placement, or the tab would move away from it; a tab without
            // a face is passed over.
            layout.AddCompactPlacement(*face->GetComponent<platform::RectTransform>(), compact);
        }
        x += kCompactTab.x + 24.0f;
    }
    layout.AddCompactPlacement(*reload.GetComponent<platform::RectTransform>(),
                               Lowered(reload, kCompactTabRowDrop, {kRenewalButton.x, kCompactTab.y}));
    // Keeps its 84-high box, centred in the 132-high row: 40 + (132 - 84) / 2 = 64 down.
    layout.AddCompactPlacement(*countdown.GetComponent<platform::RectTransform>(),
                               Lowered(countdown, kCompactTabRowDrop + (kCompactTab.y - kProgressTab.y) * 0.5f,
                                       countdown.GetComponent<platform::RectTransform>()->sizeDelta));
    // How much lower the row's bottom edge lies: 40 + 132 - 84 = 88.
    const float drop = kCompactTabRowDrop + kCompactTab.y - kProgressTab.y;
    for (GameObject* list : lists) {
        auto* rect = list->GetComponent<platform::RectTransform>();
        // With the pivot at the centre, moving the list down by 44 and shortening it by 88 lowers
        // its top edge by 88 and leaves the bottom edge where it was.
        ScreenShapeLayout::Placement compact = Lowered(*list, drop * 0.5f, rect->sizeDelta);
        compact.sizeDelta.y -= drop;
        layout.AddCompactPlacement(*rect, compact);
    }
}

}  // namespace

// The order of the steps matters: CompactTabRow dereferences the renewal button and the countdown
// and reads the lists, so the tab row and the lists come first; BuildRenewal needs made.panel as
// its parent, and Link needs the finished record. The templates are defined in this source file,
// where BuildTasks and BuildTrials instantiate them.
template <class Screen>
ProgressPanelBuilder::Built ProgressPanelBuilder::Build(GameObject& canvas, MenuSceneParts& parts, Screen* screen,
                                                        typename Screen::Links& links, const Names& names,
                                                        const Wiring<Screen>& wiring) {
    Built made;
    GameObject& window = K::WideModal(names.panel, canvas, names.title);
    // Nearly the whole of a short screen.
    parts.layout->AddCompactPlacement(*window.GetComponent<platform::RectTransform>(),
                                      {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-20.0f, -20.0f}});
    K::HeaderCloseButton(window, names.closeHandler, K::Call(parts.menu, names.close));
    if (names.coupons) made.coupons = &Coupons(window);
    BuildTabRow(window, screen, names, wiring, made);
    for (std::size_t tab = 0; tab < names.tabs.size(); ++tab)
        made.lists[tab] = &ProgressList(names.tabs[tab].list, window);
    made.panel = window.parent();
    CompactTabRow(*parts.layout, made.tabs, *made.reload, made.countdown->gameObject(), made.lists);
    BuildRenewal(*made.panel, screen, names, wiring, made);
    Link(links, parts.menuLinks, wiring, made);
    return made;
}

// The two tabs under the divider from the left; the renewal button and the countdown on the same
// row at the right.
template <class Screen>
void ProgressPanelBuilder::BuildTabRow(GameObject& window, Screen* screen, const Names& names,
                                       const Wiring<Screen>& wiring, Built& made) {
    Ref<Screen> target = screen;
    // Across, the row is anchored at the inner rim; vertically at the window's top edge, from
    // which it hangs down, hence the negated top.
    const Vector2 leftAnchor{W::InnerRimCorner({0.0f, 1.0f}).x, 1.0f};
    const Vector2 rightAnchor{W::InnerRimCorner({1.0f, 1.0f}).x, 1.0f};
    const float top = -K::TabsTop(window);
    float x = K::kTabInset;
    for (std::size_t tab = 0; tab < names.tabs.size(); ++tab) {
        const Names::Tab& name = names.tabs[tab];
        made.tabs[tab] = &W::AddTab(name.name, window, leftAnchor, {x, top}, kProgressTab, ButtonColor::Blue,
                                    name.caption, 30.0f, name.handler, K::Call(target, wiring.tabs[tab]))
                              .gameObject();
        x += kProgressTab.x + 20.0f;
    }
    platform::Button& reload =
        W::AddButton("ReloadButton", window, {1.0f, 1.0f}, {}, kRenewalButton, ButtonColor::Orange, "Обновить", 32.0f,
                     names.reloadHandler, K::Call(target, wiring.reload));
    W::Pin(reload.gameObject(), rightAnchor, {1.0f, 1.0f}, {-K::kTabInset, top});
    made.reload = &reload.gameObject();
    GameObject& countdown = W::Widget("TimeToUpdateText", window, {1.0f, 1.0f}, {}, {kCountdownWidth, kProgressTab.y});
    // Left of the button: past the inset, the button's 260 and a gap of 20.
    W::Pin(countdown, rightAnchor, {1.0f, 1.0f}, {-(K::kTabInset + kRenewalButton.x + 20.0f), top});
    made.countdown = &W::AddLabel(countdown, "", 30.0f, Palette::kTitle, platform::TextAlign::Right);
}

// The renewal question over the window, with its price, a confirm and a cancel button.
template <class Screen>
void ProgressPanelBuilder::BuildRenewal(GameObject& panel, Screen* screen, const Names& names,
                                        const Wiring<Screen>& wiring, Built& made) {
    Ref<Screen> target = screen;
    GameObject& window = W::Modal(names.renewalPanel, panel, {1100.0f, 640.0f}, names.renewalTitle);
    // The texts are measured down from the header: the question takes 200 from here, and the price
    // starts 30 below it.
    const float top = W::HeaderBottom(K::WindowHeight(window)) + W::kBelowDivider;
    GameObject& question =
        W::Spanning("Question", window, {0.0f, 1.0f}, {1.0f, 1.0f}, 70.0f, -(top + 200.0f), 70.0f, top);
    made.question = &W::AddLabel(question, "", 36.0f, Palette::kText);
    GameObject& price = W::Widget("Price", window, {0.5f, 1.0f}, {0.0f, -(top + 230.0f)}, {900.0f, 70.0f});
    made.price = &W::AddLabel(price, names.renewalPrice, 44.0f, Palette::kMoney);
    // The rim is a fraction of the height: were it 0.05, a 640-high window would give 32 + 16 =
    // 48.
    const float bottom = W::kInnerRimY * K::WindowHeight(window) + 16.0f;
    // Both screens use the same two handler names, so these stand here and not in Names.
    W::AddButton("AcceptButton", window, {0.5f, 0.0f}, {-210.0f, bottom}, {380.0f, 100.0f}, ButtonColor::Green,
                 "Обновить", 40.0f, "OnReloadTasksButtonClicked", K::Call(target, wiring.accept));
    W::AddButton("CancelButton", window, {0.5f, 0.0f}, {210.0f, bottom}, {380.0f, 100.0f}, ButtonColor::Red, "Отмена",
                 40.0f, "EscapeReloadingBg", K::Call(target, wiring.cancel));
    made.renewal = window.parent();
}

// In links.*wiring.secondTab the plain dot binds first: wiring.secondTab picks the member and
// links supplies the object.
template <class Screen>
void ProgressPanelBuilder::Link(typename Screen::Links& links, Menu::Links& menu, const Wiring<Screen>& wiring,
                                const Built& made) {
    links.dayTasksButton = made.tabs[0];
    // One object serves as both the scrolling view and the rows' parent; the second tab's list
    // does the same.
    links.scrollViewDay = links.dayParent = made.lists[0];
    links.*wiring.secondTab = made.tabs[1];
    links.*wiring.secondView = links.*wiring.secondParent = made.lists[1];
    links.timeToUpdateText = made.countdown;
    links.reloadTasksButton = made.reload;
    links.*wiring.row = MenuTemplates::ProgressRow();
    links.*wiring.renewal = made.renewal;
    links.reloadQuestionText = made.question;
    menu.panels.*wiring.panel = made.panel;
}

void ProgressPanelBuilder::BuildTasks(GameObject& canvas, MenuSceneParts& parts) {
    const Built built = Build(canvas, parts, parts.tasks, parts.tasksLinks, kTaskNames, kTaskWiring);
    // Only the tasks screen takes the price label, whose text starts empty.
    parts.tasksLinks.reloadPriceText = built.price;
}

void ProgressPanelBuilder::BuildTrials(GameObject& canvas, MenuSceneParts& parts) {
    const Built built = Build(canvas, parts, parts.trials, parts.trialsLinks, kTrialNames, kTrialWiring);
    // The label exists because kTrialNames sets coupons; with false this link would be null.
    parts.trialsLinks.couponsText = built.coupons;
}

}  // namespace propwash
