#include "scenes/MenuSceneBuilder.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "audio/AudioClip.h"
#include "audio/AudioDevice.h"
#include "audio/SoundSource.h"
#include "shared/Log.h"
#include "base/ParallelJobs.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/art/Palette.h"
#include "game/art/SoundSynth.h"
#include "game/art/SpriteLibrary.h"
#include "game/content/GameContent.h"
#include "game/content/HangarCatalogue.h"
#include "game/content/PlaneCatalogue.h"
#include "game/hangars/ContainerLoot.h"
#include "game/menu/Aviateca.h"
#include "game/menu/ChangeMusicInMenu.h"
#include "game/menu/ChangeVolume.h"
#include "game/menu/CreateObj.h"
#include "game/menu/Menu.h"
#include "game/menu/PlaneLvlPanel.h"
#include "game/menu/StoreNotice.h"
#include "game/progress/TasksInMenu.h"
#include "game/progress/TrialsInMenu.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "game/stats/HangarsStatistics.h"
#include "game/stats/PlaneStatistics.h"
#include "game/stats/PlayerStatistics.h"
#include "game/stats/StatisticsPanel.h"
#include "game/widgets/EmptyListNotice.h"
#include "game/widgets/GridLayout.h"
#include "prefs/PlayerPrefs.h"
#include "scenes/FlightSceneBuilder.h"
#include "scenes/MenuTemplates.h"
#include "scenes/ShopPanelBuilder.h"
#include "scenes/WidgetKit.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"
#include "ui/ScrollList.h"
#include "ui/Slider.h"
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

namespace {

// Top bar and column widths of the main screen, reference pixels.
constexpr float kTopBarHeight = 112.0f;
constexpr float kListWidth = 570.0f;
constexpr float kButtonsWidth = 380.0f;
constexpr float kMargin = 18.0f;
// The same on a narrow canvas (4:3 keeps 1440 of the 1920 reference pixels).
constexpr float kNarrowListWidth = 440.0f;
constexpr float kNarrowButtonsWidth = 320.0f;

constexpr std::array<const char*, ContainerLoot::kRarityCount> kRarityLabels{"Обычный", "Редкий", "Очень редкий",
                                                                             "Легендарный", "Зимний"};

// Says what works offline, and promises no login that the game cannot offer yet.
const char* const kWarningText =
    "Магазин, задания и испытания работают только после входа в аккаунт через интернет.\n\n"
    "Сейчас игра идёт офлайн: полёты, авиатека, статистика и настройки доступны.";
// A statistics tab without rows says why it is empty. (A hangar row appears only once a hangar of
// its kind was opened.)
const char* const kNoPlaneRowsText = "Здесь появятся самолёты, на которых вы летали с записью статистики.";
const char* const kNoHangarRowsText =
    "Вы ещё не открывали ангары.\n\nЗдесь появится статистика каждого вида ангаров после первого открытия.";
const char* const kHelpText =
    "Статистика записывается после каждого полёта, пока в настройках включена запись.\n\n"
    "Средние значения считаются по записанным полётам, «Монет за минуту» — по времени в воздухе.\n\n"
    "Рейтинг пилота — очки за секунду полёта, умноженные на 20.\n\n"
    "Любимый самолёт — тот, на котором вы налетали больше всего времени.";
const char* const kChangelogText =
    "Версия 14\n\n"
    "• Новая авиатека: все самолёты игры с сортировкой по дате и по редкости.\n"
    "• Статистика по самолётам и ангарам, рейтинг пилота.\n"
    "• Уровни самолётов до 50 и панель опыта.\n"
    "• Выбор музыки в меню, громкость музыки и звуков.\n"
    "• Новые самолёты:";
const char* const kLevelHint = "Опыт — это метры, которые вы пролетели на этом самолёте. Чем выше уровень, тем больше монет за полёт.";

// A handler that calls a Menu method while the menu exists.
std::function<void()> Call(Ref<Menu> menu, void (Menu::*method)()) {
    return [menu, method] {
        if (menu) (menu.get()->*method)();
    };
}

// The same for another component of the menu scene.
template <class T>
std::function<void()> Call(Ref<T> target, void (T::*method)()) {
    return [target, method] {
        if (target) (target.get()->*method)();
    };
}

// The menu's two music tracks, made once per process and synthesised on first need: never while
// the sound device is silent (headless runs, tests), on the first play otherwise.
const std::array<platform::AudioClipPtr, ChangeMusicInMenu::kTrackCount>& MenuTracks() {
    static const std::array<platform::AudioClipPtr, ChangeMusicInMenu::kTrackCount> tracks{
        platform::AudioClip::OnFirstNeed("menu_march", [] { return art::SoundSynth::MenuMusic(0); },
                                         art::SoundSynth::kSampleRate),
        platform::AudioClip::OnFirstNeed("menu_waltz", [] { return art::SoundSynth::MenuMusic(1); },
                                         art::SoundSynth::kSampleRate)};
    return tracks;
}

// Paints, side by side, the pictures the menu shows in its first frames (each takes 3 to 230 ms),
// so that building the scene finds them ready: the interface pictures, the planes the player owns
// and the selected one, the changelog's newest planes and the hangars with statistics rows; and
// synthesises the chosen music track when it will be heard. Pictures nobody sees yet (other
// planes' cards, hangars never opened) wait until they are shown. Later menus find it all cached.
void WarmUp(const PlaneCatalogue& planes, const HangarCatalogue& hangars) {
    using art::SpriteLibrary;
    std::vector<std::function<void()>> jobs;
    jobs.emplace_back([] { SpriteLibrary::Background(); });  // the longest first
    jobs.emplace_back([] { SpriteLibrary::ResultPanel(); });
    if (platform::AudioDevice::Shared().Open() && platform::AudioDevice::Shared().IsAudible()) {
        const int track = PlayerPrefsSafe::GetInt(keys::MusicInMenuId) == 1 ? 1 : 0;
        jobs.emplace_back([track] { MenuTracks()[static_cast<std::size_t>(track)]->Samples(); });
    }
    for (int code = 0; code < PlaneCatalogue::kRarityCount; ++code) jobs.emplace_back([code] { SpriteLibrary::PlaneFrame(code); });
    for (ButtonColor colour : {ButtonColor::Green, ButtonColor::Blue, ButtonColor::Orange, ButtonColor::Red,
                               ButtonColor::Grey, ButtonColor::Gold}) {
        jobs.emplace_back([colour] { SpriteLibrary::Button(colour); });
    }
    for (int flag = 0; flag < SpriteLibrary::kFlagCount; ++flag) jobs.emplace_back([flag] { SpriteLibrary::Flag(flag); });
    jobs.emplace_back([] { SpriteLibrary::Coin(); });
    const std::vector<PlaneSpec>& list = planes.Planes();
    const int selected = PlayerPrefsSafe::GetInt(keys::IdPlayerPlane);
    const int newest = std::max(0, planes.Count() - MenuSceneBuilder::kChangelogPlanes);
    for (int id = 0; id < planes.Count(); ++id) {
        const bool shown = id == 0 || id == selected || id >= newest ||
                           PlayerPrefsSafe::GetBool(keys::IsPlaneBuyed[id]);
        if (shown) jobs.emplace_back([&list, id] { SpriteLibrary::PlanePicture(list[static_cast<std::size_t>(id)]); });
    }
    for (const HangarSpec& hangar : hangars.Hangars()) {
        if (hangar.id < MenuSceneBuilder::kStatisticsHangarKinds &&
            PlayerPrefsSafe::GetFloat(keys::TotalOpens[hangar.id]) > 0.0f) {
            jobs.emplace_back([id = hangar.id] { SpriteLibrary::Hangar(id); });
        }
    }
    platform::ParallelJobs::RunAll(jobs);
}

// A full-height modal whose window fills the canvas less an inset; returns the window.
GameObject& WideModal(std::string name, GameObject& canvas, std::string title, float inset = 34.0f) {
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
    headingRect->sizeDelta = {-800.0f, 100.0f};
    return window;
}

// The window's height in reference pixels (it does not depend on the screen's width).
float WindowHeight(const GameObject& window) { return platform::UiLayout::RectOf(window).height; }

platform::Button& CloseButton(GameObject& window, std::string handlerName, std::function<void()> handler,
                              std::string caption = "Закрыть") {
    // Just above the inner rim at the bottom.
    const float bottom = W::kInnerRimY * WindowHeight(window) + 8.0f;
    return W::AddButton("CloseButton", window, {0.5f, 0.0f}, {0.0f, bottom}, {360.0f, 104.0f}, ButtonColor::Red,
                        std::move(caption), 42.0f, std::move(handlerName), std::move(handler));
}

// A text block inside a window, from a little below the header divider down to `bottom` above the
// window's bottom (the close button's room).
platform::Label& Body(GameObject& window, std::string text, float fontSize, float bottom = 170.0f) {
    const float top = W::HeaderBottom(WindowHeight(window)) + W::kBelowDivider;
    GameObject& body = W::Spanning("Text", window, {0.0f, 0.0f}, {1.0f, 1.0f}, 70.0f, bottom, 70.0f, top);
    auto& label = W::AddLabel(body, std::move(text), fontSize, Palette::kText, platform::TextAlign::Left);
    label.verticalAlignment = platform::TextVerticalAlign::Top;
    return label;
}

constexpr Vector2 kScrollButton{76.0f, 64.0f};
constexpr float kScrollButtonGap = 8.0f;

// Two small buttons that scroll a list by a step (reference pixels), for players without a wheel.
// The first sits at `at` from `anchor` (its pivot there too), the second to its right.
void ScrollButtons(GameObject& parent, GameObject& listObject, Vector2 anchor, Vector2 at, float step) {
    Ref<platform::ScrollList> list = listObject.GetComponent<platform::ScrollList>();
    W::AddButton("ScrollUpButton", parent, anchor, at, kScrollButton, ButtonColor::Grey, "▲", 30.0f, "ScrollUp",
                 [list, step] {
                     if (list) list->ScrollBy(-step);
                 });
    W::AddButton("ScrollDownButton", parent, anchor, {at.x + kScrollButton.x + kScrollButtonGap, at.y}, kScrollButton,
                 ButtonColor::Grey, "▼", 30.0f, "ScrollDown", [list, step] {
                     if (list) list->ScrollBy(step);
                 });
}

// The buttons in a wide window's header band: inside the inner rim, off its rounded corners, and
// centred in the band above the divider.
constexpr Vector2 kHeaderButton{300.0f, 90.0f};
constexpr float kHeaderButtonInset = 40.0f;  // from the inner rim's side, clear of the corner
constexpr float kHeaderButtonDrop = 18.0f;   // below the inner rim's top

// The close button at the top right of a wide window.
platform::Button& HeaderCloseButton(GameObject& window, std::string handlerName, std::function<void()> handler) {
    platform::Button& button = W::AddButton("CloseButton", window, {1.0f, 1.0f}, {}, kHeaderButton, ButtonColor::Red,
                                            "Закрыть", 38.0f, std::move(handlerName), std::move(handler));
    W::Pin(button.gameObject(), W::InnerRimCorner({1.0f, 1.0f}), {1.0f, 1.0f},
           {-kHeaderButtonInset, -kHeaderButtonDrop});
    return button;
}

// A line in the middle of a list's view, shown while the list has no rows; `top` keeps it under the
// view's header.
// Under every panel, at the foot of the plane's properties, between the list and Play, where it hides
// no button; clicks pass.
void BuildStoreNotice(GameObject& canvas) {
    GameObject& banner = W::Widget("StoreNotice", canvas, {0.5f, 0.0f}, {95.0f, 14.0f}, {890.0f, 84.0f});
    W::AddImage(banner, nullptr, art::Palette::kListBack, Clicks::PassThrough);
    GameObject& line = W::Filling("Text", banner, 8.0f);
    platform::Label& text = W::AddLabel(line, "", 25.0f, art::Palette::kSaveNotice);
    canvas.AddComponent<StoreNotice>()->SetLinks({.banner = &banner, .text = &text});
}

void EmptyNotice(GameObject& view, GameObject& rows, const char* text, float top) {
    GameObject& notice = W::Spanning("Empty", view, {0.0f, 0.0f}, {1.0f, 1.0f}, 60.0f, 0.0f, 60.0f, top);
    W::AddLabel(notice, text, 34.0f, Palette::kMuted);
    auto* watch = view.AddComponent<EmptyListNotice>();
    watch->list = &rows;
    watch->notice = &notice;
}

// A scrolling view whose one row is a grid that shows only the cells wholly inside the view.
GameObject& ScrollingGrid(std::string name, GameObject& parent, float left, float bottom, float right, float top,
                          Vector2 cell, int columns, bool fitWidth) {
    GameObject& view = W::Spanning(std::move(name), parent, {0.0f, 0.0f}, {1.0f, 1.0f}, left, bottom, right, top);
    auto* list = view.AddComponent<platform::ScrollList>();
    list->padding = 0.0f;
    list->spacing = 0.0f;
    // Clicks and the wheel over the empty parts of the view reach the list.
    W::AddImage(view, nullptr, Color::Clear(), Clicks::Catch);
    GameObject& grid = *view.scene().CreateObject("Grid", &view);
    auto* rect = grid.AddComponent<platform::RectTransform>();
    rect->anchorMin = {0.0f, 0.5f};
    rect->anchorMax = {1.0f, 0.5f};
    rect->sizeDelta = {0.0f, cell.y};
    auto* layout = grid.AddComponent<GridLayout>();
    layout->cellSize = cell;
    layout->columns = columns;
    layout->fitWidth = fitWidth;
    layout->clipToParent = true;
    return grid;
}

// The statistics window's tabs: a row under the header divider, and the views under them.
constexpr Vector2 kTab{300.0f, 84.0f};
constexpr float kTabInset = 24.0f;     // from the inner rim on the left
constexpr float kTabsBelowDivider = 16.0f;
constexpr float kViewBelowTabs = 16.0f;
constexpr float kViewInset = 24.0f;    // from the inner rim on the sides, clear of its corners
constexpr float kViewBottom = 70.0f;   // above the window's bottom, clear of the rim

float TabsTop(const GameObject& window) { return W::HeaderBottom(WindowHeight(window)) + kTabsBelowDivider; }

// A tab's view: under the tab row, inside the inner rim.
GameObject& TabView(std::string name, GameObject& window) {
    const float top = TabsTop(window) + kTab.y + kViewBelowTabs;
    return W::Spanning(std::move(name), window, {W::kInnerRimX, 0.0f}, {1.0f - W::kInnerRimX, 1.0f}, kViewInset,
                       kViewBottom, kViewInset, top);
}


// The tasks and trials windows: two tabs under the divider, the countdown and the renewal button
// on the tab row at the right, a list per tab under them.
struct ProgressTab {
    const char* name;
    const char* caption;
    const char* handler;
    std::function<void()> onClick;
};

struct ProgressTabs {
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    platform::Label* countdown = nullptr;
    GameObject* reload = nullptr;
};

// Sized so that the row keeps apart on a 4:3 screen too.
constexpr Vector2 kProgressTab{260.0f, 84.0f};
constexpr Vector2 kRenewalButton{260.0f, 84.0f};
constexpr float kCountdownWidth = 380.0f;

ProgressTabs BuildProgressTabs(GameObject& window, ProgressTab first, ProgressTab second, std::string reloadHandler,
                               std::function<void()> onReload) {
    ProgressTabs made;
    const Vector2 leftAnchor{W::InnerRimCorner({0.0f, 1.0f}).x, 1.0f};
    const Vector2 rightAnchor{W::InnerRimCorner({1.0f, 1.0f}).x, 1.0f};
    const float top = -TabsTop(window);
    float x = kTabInset;
    for (ProgressTab* tab : {&first, &second}) {
        platform::Button& button = W::AddTab(tab->name, window, leftAnchor, {x, top}, kProgressTab, ButtonColor::Blue,
                                             tab->caption, 30.0f, tab->handler, std::move(tab->onClick));
        (tab == &first ? made.first : made.second) = &button.gameObject();
        x += kProgressTab.x + 20.0f;
    }
    platform::Button& reload = W::AddButton("ReloadButton", window, {1.0f, 1.0f}, {}, kRenewalButton, ButtonColor::Orange,
                                            "Обновить", 32.0f, std::move(reloadHandler), std::move(onReload));
    W::Pin(reload.gameObject(), rightAnchor, {1.0f, 1.0f}, {-kTabInset, top});
    made.reload = &reload.gameObject();
    GameObject& countdown = W::Widget("TimeToUpdateText", window, {1.0f, 1.0f}, {}, {kCountdownWidth, kProgressTab.y});
    W::Pin(countdown, rightAnchor, {1.0f, 1.0f}, {-(kTabInset + kRenewalButton.x + 20.0f), top});
    made.countdown = &W::AddLabel(countdown, "", 30.0f, Palette::kTitle, platform::TextAlign::Right);
    return made;
}

// One tab's list of rows (the rows are the list's children).
GameObject& ProgressList(std::string name, GameObject& window) {
    GameObject& view = TabView(std::move(name), window);
    auto* list = view.AddComponent<platform::ScrollList>();
    list->spacing = 10.0f;
    list->padding = 6.0f;
    W::AddImage(view, nullptr, Color::Clear(), Clicks::Catch);  // the wheel scrolls between the rows too
    return view;
}

// A question over the tasks or trials window with its price, a confirm and a cancel button.
struct RenewalPanel {
    GameObject* panel = nullptr;
    platform::Label* question = nullptr;
    platform::Label* price = nullptr;
};

RenewalPanel BuildRenewalPanel(GameObject& over, std::string name, std::string title, std::function<void()> onAccept,
                               std::function<void()> onCancel) {
    RenewalPanel made;
    GameObject& window = W::Modal(std::move(name), over, {1100.0f, 640.0f}, std::move(title));
    const float top = W::HeaderBottom(WindowHeight(window)) + W::kBelowDivider;
    GameObject& question = W::Spanning("Question", window, {0.0f, 1.0f}, {1.0f, 1.0f}, 70.0f, -(top + 200.0f), 70.0f, top);
    made.question = &W::AddLabel(question, "", 36.0f, Palette::kText);
    GameObject& price = W::Widget("Price", window, {0.5f, 1.0f}, {0.0f, -(top + 230.0f)}, {900.0f, 70.0f});
    made.price = &W::AddLabel(price, "", 44.0f, Palette::kMoney);
    const float bottom = W::kInnerRimY * WindowHeight(window) + 16.0f;
    W::AddButton("AcceptButton", window, {0.5f, 0.0f}, {-210.0f, bottom}, {380.0f, 100.0f}, ButtonColor::Green,
                 "Обновить", 40.0f, "OnReloadTasksButtonClicked", std::move(onAccept));
    W::AddButton("CancelButton", window, {0.5f, 0.0f}, {210.0f, bottom}, {380.0f, 100.0f}, ButtonColor::Red, "Отмена",
                 40.0f, "EscapeReloadingBg", std::move(onCancel));
    made.panel = window.parent();
    return made;
}

}  // namespace

// What the build creates, for the wiring.
struct MenuSceneBuilder::Parts {
    const GameContent* content = nullptr;
    ScreenShapeLayout* layout = nullptr;
    Menu* menu = nullptr;
    Aviateca* aviateca = nullptr;
    ContainerLoot* containerLoot = nullptr;
    PlaneStatistics* planeStatistics = nullptr;
    PlayerStatistics* playerStatistics = nullptr;
    HangarsStatistics* hangarsStatistics = nullptr;
    StatisticsPanel* statisticsPanel = nullptr;
    TasksInMenu* tasks = nullptr;
    TrialsInMenu* trials = nullptr;
    ChangeMusicInMenu* music = nullptr;
    ChangeVolume* musicVolume = nullptr;
    ChangeVolume* soundVolume = nullptr;
    CreateObj* changelogPictures = nullptr;
    platform::SoundSource* musicSource = nullptr;

    // Collected while building, handed over once the scene has everything (HandOverLinks).
    Menu::Links menuLinks;
    Aviateca::Links aviatecaLinks;
    PlaneStatistics::Links planeStatisticsLinks;
    PlayerStatistics::Links playerStatisticsLinks;
    HangarsStatistics::Links hangarsStatisticsLinks;
    ContainerLoot::Links containerLootLinks;
    StatisticsPanel::Links statisticsPanelLinks;
    TasksInMenu::Links tasksLinks;
    TrialsInMenu::Links trialsLinks;
    ChangeMusicInMenu::Links musicLinks;
    ChangeVolume::Links musicVolumeLinks;
    ChangeVolume::Links soundVolumeLinks;
};

std::vector<bool> MenuSceneBuilder::InitialOwnership(int planeCount) {
    std::vector<bool> owned(static_cast<std::size_t>(std::max(planeCount, 0)), false);
    if (!owned.empty()) owned[0] = true;
    return owned;
}

CloudRecordBuilder MenuSceneBuilder::RecordBuilder(const GameContent& content) {
    int hangarKinds = 0;
    for (const HangarSpec& hangar : content.hangars.Hangars()) {
        if (hangar.id < kStatisticsHangarKinds) ++hangarKinds;
    }
    return CloudRecordBuilder(InitialOwnership(content.planes.Count()), hangarKinds);
}

void MenuSceneBuilder::Build(platform::Scene& scene, const GameContent& content) {
    // Between flights the store has a quiet moment: its log of the flight's commits is folded away.
    platform::PlayerPrefs::Store().TruncateJournal();
    WarmUp(content.planes, content.hangars);
    Parts parts;
    parts.content = &content;
    BuildCamera(scene);
    BuildManager(scene, parts);
    BuildSound(scene, parts);
    GameObject& canvas = *scene.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    parts.layout = canvas.AddComponent<ScreenShapeLayout>();
    BuildMainScreen(canvas, parts);
    BuildShopPanel(canvas, parts);
    BuildTasksAndTrials(canvas, parts);
    BuildAviatecaPanel(canvas, parts);
    BuildStatisticsPanel(canvas, parts);
    BuildHelpPanel(canvas, parts);
    BuildSettingsPanel(canvas, parts);
    BuildChangelogPanel(canvas, parts);
    BuildLevelPanel(canvas, parts);
    BuildSmallPanels(canvas, parts);
    BuildLoadingPanel(canvas, parts);
    WireContent(content, parts);
}

void MenuSceneBuilder::BuildCamera(platform::Scene& scene) {
    auto* camera = scene.CreateObject("Main Camera")->AddComponent<platform::Camera>();
    camera->backgroundColor = Palette::kMenuSky;
}

void MenuSceneBuilder::BuildManager(platform::Scene& scene, Parts& parts) {
    // The menu first: it loads the saved state that its siblings' screens then read.
    GameObject& manager = *scene.CreateObject("MenuManager");
    parts.menu = manager.AddComponent<Menu>();
    parts.aviateca = manager.AddComponent<Aviateca>();
    parts.containerLoot = manager.AddComponent<ContainerLoot>();
    parts.planeStatistics = manager.AddComponent<PlaneStatistics>();
    parts.playerStatistics = manager.AddComponent<PlayerStatistics>();
    parts.hangarsStatistics = manager.AddComponent<HangarsStatistics>();
    parts.statisticsPanel = manager.AddComponent<StatisticsPanel>();
    // After the menu, whose saved state they pay into.
    parts.tasks = manager.AddComponent<TasksInMenu>();
    parts.trials = manager.AddComponent<TrialsInMenu>();
}

void MenuSceneBuilder::BuildSound(platform::Scene& scene, Parts& parts) {
    GameObject& music = *scene.CreateObject("MenuMusic");
    parts.musicSource = music.AddComponent<platform::SoundSource>();
    parts.musicSource->SetLoop(true);
    parts.music = music.AddComponent<ChangeMusicInMenu>();
    parts.musicLinks.audio = parts.musicSource;

    // The volume controls live outside the settings panel, so the music has its volume from the start.
    GameObject& controls = *scene.CreateObject("VolumeControls");
    parts.musicVolume = controls.AddComponent<ChangeVolume>();
    parts.musicVolumeLinks.audioSrc = parts.musicSource;
    parts.musicVolumeLinks.saveVolumeKey = keys::MusicVolume;
    parts.musicVolumeLinks.textValue = "Музыка: ";
    parts.soundVolume = controls.AddComponent<ChangeVolume>();
    parts.soundVolumeLinks.saveVolumeKey = keys::SoundVolume;
    parts.soundVolumeLinks.textValue = "Звуки: ";
}

void MenuSceneBuilder::BuildMainScreen(GameObject& canvas, Parts& parts) {
    W::AddImage(W::Filling("Background", canvas), art::SpriteLibrary::Background(), Palette::kMenuBackgroundTint,
                Clicks::PassThrough);
    // Drawing order: the list, the plane, the buttons, then the bar, which covers list rows
    // scrolled out at the top.
    BuildPlaneList(canvas, parts);
    BuildPlaneView(canvas, parts);
    BuildMenuButtons(canvas, parts);
    BuildTopBar(canvas, parts);
    BuildStoreNotice(canvas);
}

void MenuSceneBuilder::BuildTopBar(GameObject& canvas, Parts& parts) {
    Menu::Links& menu = parts.menuLinks;
    GameObject& bar = W::Spanning("TopBar", canvas, {0.0f, 1.0f}, {1.0f, 1.0f}, 0.0f, -kTopBarHeight, 0.0f, 0.0f);
    W::AddImage(bar, nullptr, Palette::kBar, Clicks::Catch);
    W::AddImage(W::Widget("Coin", bar, {0.0f, 0.5f}, {26.0f, 0.0f}, {76.0f, 76.0f}), art::SpriteLibrary::Coin(),
                Color::White(), Clicks::PassThrough);
    GameObject& money = W::Widget("MoneyText", bar, {0.0f, 0.5f}, {118.0f, 0.0f}, {460.0f, 90.0f});
    menu.moneyText = &W::AddLabel(money, "0", 58.0f, Palette::kMoney, platform::TextAlign::Left);
    GameObject& title = W::Widget("Title", bar, {0.5f, 0.5f}, {0.0f, 0.0f}, {560.0f, 90.0f});
    W::AddLabel(title, "PROPWASH", 60.0f, Palette::kTitle);
    parts.layout->AddWideOnly(title);  // on a narrow bar it would run into the offline marker

    GameObject& offline = W::Widget("OfflineMarker", bar, {1.0f, 0.5f}, {-420.0f, 0.0f}, {190.0f, 66.0f});
    W::AddImage(offline, nullptr, Palette::kOffline, Clicks::PassThrough);
    W::AddLabel(W::Filling("Text", offline, 4.0f), "Офлайн", 34.0f, Color::White());
    menu.offlineGameImg = &offline;

    platform::Button& account = W::AddButton("AccountButton", bar, {1.0f, 0.5f}, {-22.0f, 0.0f}, {380.0f, 90.0f},
                                             ButtonColor::Blue, "Подключиться", 38.0f, "ChangeAccount",
                                             Call(parts.menu, &Menu::ChangeAccount));
    menu.logoutButtonText = &W::CaptionOf(account);
}

void MenuSceneBuilder::BuildPlaneList(GameObject& canvas, Parts& parts) {
    GameObject& column = W::Spanning("PlaneColumn", canvas, {0.0f, 0.0f}, {0.0f, 1.0f}, kMargin, 0.0f,
                                     -(kMargin + kListWidth), kTopBarHeight + 12.0f);
    parts.layout->AddPlacement(*column.GetComponent<platform::RectTransform>(),
                               W::Span({0.0f, 0.0f}, {0.0f, 1.0f}, kMargin, 0.0f, -(kMargin + kNarrowListWidth),
                                       kTopBarHeight + 12.0f));
    W::AddImage(column, nullptr, Palette::kListBack, Clicks::PassThrough);
    GameObject& list = W::Spanning("PlaneList", column, {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, 0.0f, 0.0f, 76.0f);
    auto* scroll = list.AddComponent<platform::ScrollList>();
    scroll->spacing = 10.0f;
    scroll->padding = 10.0f;
    W::AddImage(list, nullptr, Color::Clear(), Clicks::Catch);  // the wheel scrolls between the cards too
    // Drawn after the list: covers cards scrolled out at the top.
    GameObject& header = W::Spanning("ListHeader", column, {0.0f, 1.0f}, {1.0f, 1.0f}, 0.0f, -76.0f, 0.0f, 0.0f);
    W::AddImage(header, nullptr, Palette::kBar, Clicks::PassThrough);
    auto& caption = W::AddLabel(W::Spanning("Text", header, {0.0f, 0.0f}, {1.0f, 1.0f}, 10.0f, 4.0f, 180.0f, 4.0f),
                                "Ваши самолёты", 38.0f, Palette::kTitle);
    parts.layout->AddFontSize(caption, 30.0f);
    ScrollButtons(header, list, {1.0f, 0.5f}, {-94.0f, 0.0f}, 142.0f);
    parts.menuLinks.parent = &list;
    parts.menuLinks.planeFrame = MenuTemplates::PlaneCard();
}

void MenuSceneBuilder::BuildPlaneView(GameObject& canvas, Parts& parts) {
    Menu::Links& menu = parts.menuLinks;
    ScreenShapeLayout& layout = *parts.layout;
    GameObject& view = W::Spanning("PlaneView", canvas, {0.0f, 0.0f}, {1.0f, 1.0f}, kListWidth + 2.0f * kMargin,
                                   kMargin, kButtonsWidth + 2.0f * kMargin, kTopBarHeight + 12.0f);
    layout.AddPlacement(*view.GetComponent<platform::RectTransform>(),
                        W::Span({0.0f, 0.0f}, {1.0f, 1.0f}, kNarrowListWidth + 2.0f * kMargin, kMargin,
                                kNarrowButtonsWidth + 2.0f * kMargin, kTopBarHeight + 12.0f));
    GameObject& plate = W::Spanning("NamePlate", view, {0.0f, 1.0f}, {1.0f, 1.0f}, 0.0f, -84.0f, 0.0f, 0.0f);
    W::AddImage(plate, nullptr, Palette::kListBack, Clicks::PassThrough);
    // Sized for the longest names ("Мессершмитт Bf 109 G «Полярный»") on one line.
    menu.planeNameText = &W::AddLabel(W::Filling("PlaneName", plate, 4.0f), "", 42.0f, Color::White());
    layout.AddFontSize(*menu.planeNameText, 29.0f);

    platform::Button& level = W::AddButton("LevelButton", view, {0.5f, 1.0f}, {0.0f, -92.0f}, {260.0f, 80.0f},
                                           ButtonColor::Gold, "1 lvl", 40.0f, "OnPlaneLvlButtonClick",
                                           Call(parts.menu, &Menu::OnPlaneLvlButtonClick));
    menu.planeLvlText = &W::CaptionOf(level);

    GameObject& spawn = W::Spanning("SpawnPoint", view, {0.0f, 0.42f}, {1.0f, 1.0f}, 30.0f, 10.0f, 30.0f, 186.0f);
    menu.spawnPoint = &spawn;
    // Narrow: a smaller plane, and the properties in one column under it.
    layout.AddPlacement(*spawn.GetComponent<platform::RectTransform>(),
                        W::Span({0.0f, 0.5f}, {1.0f, 1.0f}, 30.0f, 10.0f, 30.0f, 186.0f));

    GameObject& properties = W::Spanning("Properties", view, {0.0f, 0.0f}, {1.0f, 0.42f}, 0.0f, 0.0f, 0.0f, 0.0f);
    layout.AddPlacement(*properties.GetComponent<platform::RectTransform>(),
                        W::Span({0.0f, 0.0f}, {1.0f, 0.5f}, 0.0f, 0.0f, 0.0f, 0.0f));
    W::AddImage(properties, nullptr, Palette::kListBack, Clicks::PassThrough);
    // The left texts are the longer ones.
    GameObject& left = W::Spanning("LeftProperties", properties, {0.0f, 0.0f}, {0.63f, 1.0f}, 26.0f, 24.0f, 4.0f, 30.0f);
    menu.leftPropertyesText = &W::AddLabel(left, "", 29.0f, Palette::kText, platform::TextAlign::Left);
    GameObject& right = W::Spanning("RightProperties", properties, {0.63f, 0.0f}, {1.0f, 1.0f}, 4.0f, 24.0f, 16.0f, 30.0f);
    menu.rightPropertiesText = &W::AddLabel(right, "", 29.0f, Palette::kText, platform::TextAlign::Left);
    // Top-aligned, so that the two columns' lines stay side by side.
    menu.leftPropertyesText->verticalAlignment = platform::TextVerticalAlign::Top;
    menu.rightPropertiesText->verticalAlignment = platform::TextVerticalAlign::Top;
    layout.AddPlacement(*left.GetComponent<platform::RectTransform>(),
                        W::Span({0.0f, 0.56f}, {1.0f, 1.0f}, 30.0f, 0.0f, 24.0f, 24.0f));
    layout.AddPlacement(*right.GetComponent<platform::RectTransform>(),
                        W::Span({0.0f, 0.0f}, {1.0f, 0.56f}, 30.0f, 16.0f, 24.0f, 4.0f));
    layout.AddFontSize(*menu.leftPropertyesText, 27.0f);
    layout.AddFontSize(*menu.rightPropertiesText, 27.0f);
}

void MenuSceneBuilder::BuildMenuButtons(GameObject& canvas, Parts& parts) {
    Ref<Menu> menu = parts.menu;
    GameObject& column = W::Spanning("MenuButtons", canvas, {1.0f, 0.0f}, {1.0f, 1.0f}, -(kMargin + kButtonsWidth),
                                     kMargin, kMargin, kTopBarHeight + 12.0f);
    parts.layout->AddPlacement(*column.GetComponent<platform::RectTransform>(),
                               W::Span({1.0f, 0.0f}, {1.0f, 1.0f}, -(kMargin + kNarrowButtonsWidth), kMargin, kMargin,
                                       kTopBarHeight + 12.0f));
    const Vector2 size{kButtonsWidth, 92.0f};
    const float step = 104.0f;
    struct Entry {
        const char* name;
        const char* caption;
        const char* handler;
        void (Menu::*method)();
        ButtonColor colour;
    };
    const Entry entries[] = {
        {"ShopButton", "Магазин", "OnShopButtonCLick", &Menu::OnShopButtonCLick, ButtonColor::Orange},
        {"TasksButton", "Задания", "OnTasksButtonCLick", &Menu::OnTasksButtonCLick, ButtonColor::Blue},
        {"TrialsButton", "Испытания", "OnTrialsButtonCLick", &Menu::OnTrialsButtonCLick, ButtonColor::Blue},
        {"AviatecaButton", "Авиатека", "OnAviatecaButtonCLick", &Menu::OnAviatecaButtonCLick, ButtonColor::Blue},
    };
    // The buttons span the column, whatever width the column has.
    float top = 0.0f;
    auto place = [&top, size, step](platform::Button& button) {
        W::AcrossTop(button.gameObject(), top, size.y);
        top += step;
    };
    for (const Entry& entry : entries) {
        place(W::AddButton(entry.name, column, {0.5f, 1.0f}, {}, size, entry.colour, entry.caption, 40.0f,
                           entry.handler, Call(menu, entry.method)));
    }
    place(W::AddButton("SettingsButton", column, {0.5f, 1.0f}, {}, size, ButtonColor::Grey, "Настройки", 40.0f,
                       "OnSettingsButtonCLick", Call(menu, &Menu::OnSettingsButtonCLick)));
    // Hidden until the first recorded flight: there is nothing to show before it.
    GameObject& stats = W::Widget("StatsButtons", column, {0.5f, 1.0f}, {}, {kButtonsWidth, step + size.y});
    W::AcrossTop(stats, top, step + size.y);
    top = 0.0f;
    place(W::AddButton("StatisticsButton", stats, {0.5f, 1.0f}, {}, size, ButtonColor::Blue, "Статистика", 40.0f,
                       "OnStatisticsButtonCLick", Call(menu, &Menu::OnStatisticsButtonCLick)));
    place(W::AddButton("PlayerStatisticsButton", stats, {0.5f, 1.0f}, {}, size, ButtonColor::Blue, "Справка", 40.0f,
                       "OnPlayerStatisticsButtonCLick", Call(menu, &Menu::OnPlayerStatisticsButtonCLick)));
    parts.menuLinks.statsButtons = &stats;
    parts.trialsLinks.trialsPanelButton = column.FindChild("TrialsButton");
    platform::Button& play = W::AddButton("PlayButton", column, {0.5f, 0.0f}, {}, {kButtonsWidth, 160.0f},
                                          ButtonColor::Green, "Играть", 72.0f, "OnPlayButtonClick",
                                          Call(menu, &Menu::OnPlayButtonClick));
    auto* playRect = play.GetComponent<platform::RectTransform>();
    playRect->anchorMin = {0.0f, 0.0f};
    playRect->anchorMax = {1.0f, 0.0f};
    playRect->pivot = {0.5f, 0.0f};
    playRect->sizeDelta = {0.0f, 160.0f};
}

void MenuSceneBuilder::BuildShopPanel(GameObject& canvas, Parts& parts) {
    Menu::Links& menu = parts.menuLinks;
    GameObject& window = WideModal("ShopPanel", canvas, "Магазин");
    CloseButton(window, "OnShopEscapeButtonClick", Call(parts.menu, &Menu::OnShopEscapeButtonClick));
    GameObject& shop = *window.parent();
    // The shop's windows open over it.
    ShopPanelBuilder::Build(shop, window, *parts.content,
                            {parts.menu, parts.containerLoot, &parts.menuLinks, &parts.containerLootLinks});
    menu.shopBg = &shop;
}

void MenuSceneBuilder::BuildTasksAndTrials(GameObject& canvas, Parts& parts) {
    BuildTasksPanel(canvas, parts);
    BuildTrialsPanel(canvas, parts);
}

void MenuSceneBuilder::BuildTasksPanel(GameObject& canvas, Parts& parts) {
    TasksInMenu::Links& links = parts.tasksLinks;
    Ref<TasksInMenu> tasks = parts.tasks;
    GameObject& window = WideModal("TasksPanel", canvas, "Задания");
    HeaderCloseButton(window, "OnTasksEscapeButtonClick", Call(parts.menu, &Menu::OnTasksEscapeButtonClick));
    ProgressTabs tabs = BuildProgressTabs(window, {"DayTab", "Ежедневные", "OnDayTasksButtonClicked",
                                                   Call(tasks, &TasksInMenu::OnDayTasksButtonClicked)},
                                          {"WeekTab", "Еженедельные", "OnWeekTasksButtonClicked",
                                           Call(tasks, &TasksInMenu::OnWeekTasksButtonClicked)},
                                          "CreateReloadTasksBg", Call(tasks, &TasksInMenu::CreateReloadTasksBg));
    links.dayTasksButton = tabs.first;
    links.weekTasksButton = tabs.second;
    links.timeToUpdateText = tabs.countdown;
    links.reloadTasksButton = tabs.reload;
    links.scrollViewDay = links.dayParent = &ProgressList("DayTasks", window);
    links.scrollViewWeek = links.weekParent = &ProgressList("WeekTasks", window);
    links.tasksTemplate = MenuTemplates::ProgressRow();

    RenewalPanel renewal = BuildRenewalPanel(*window.parent(), "ReloadTasksPanel", "Обновить задания",
                                             Call(tasks, &TasksInMenu::OnReloadTasksButtonClicked),
                                             Call(tasks, &TasksInMenu::EscapeReloadingBg));
    links.reloadTasksBg = renewal.panel;
    links.reloadQuestionText = renewal.question;
    links.reloadPriceText = renewal.price;
    parts.menuLinks.tasksBg = window.parent();
}

void MenuSceneBuilder::BuildTrialsPanel(GameObject& canvas, Parts& parts) {
    TrialsInMenu::Links& links = parts.trialsLinks;
    Ref<TrialsInMenu> trials = parts.trials;
    GameObject& window = WideModal("TrialsPanel", canvas, "Испытания");
    HeaderCloseButton(window, "OnTrialsEscapeButtonClick", Call(parts.menu, &Menu::OnTrialsEscapeButtonClick));
    // The coupon balance in the header band, where the collection has its sort button.
    GameObject& coupons = W::Widget("Coupons", window, {0.0f, 1.0f}, {}, {360.0f, kHeaderButton.y});
    W::Pin(coupons, W::InnerRimCorner({0.0f, 1.0f}), {0.0f, 1.0f}, {kHeaderButtonInset, -kHeaderButtonDrop});
    W::AddLabel(W::Spanning("Caption", coupons, {0.0f, 0.0f}, {0.55f, 1.0f}, 0.0f, 0.0f, 0.0f, 0.0f), "Купоны:", 36.0f,
                Palette::kMuted, platform::TextAlign::Left);
    links.couponsText = &W::AddLabel(W::Spanning("CouponsText", coupons, {0.55f, 0.0f}, {1.0f, 1.0f}, 0.0f, 0.0f, 0.0f, 0.0f),
                                     "0", 40.0f, Palette::kMoney, platform::TextAlign::Left);
    ProgressTabs tabs = BuildProgressTabs(window, {"DayTab", "Ежедневные", "OnDayTrialsButtonClicked",
                                                   Call(trials, &TrialsInMenu::OnDayTrialsButtonClicked)},
                                          {"GeneralTab", "Месячные", "OnGeneralTrialsButtonClicked",
                                           Call(trials, &TrialsInMenu::OnGeneralTrialsButtonClicked)},
                                          "CreateReloadTrialsBg", Call(trials, &TrialsInMenu::CreateReloadTrialsBg));
    links.dayTasksButton = tabs.first;
    links.generalTasksButton = tabs.second;
    links.timeToUpdateText = tabs.countdown;
    links.reloadTasksButton = tabs.reload;
    links.scrollViewDay = links.dayParent = &ProgressList("DayTrials", window);
    links.scrollViewGeneral = links.generalParent = &ProgressList("GeneralTrials", window);
    links.trialsTemplate = MenuTemplates::ProgressRow();

    RenewalPanel renewal = BuildRenewalPanel(*window.parent(), "ReloadTrialsPanel", "Обновить испытания",
                                             Call(trials, &TrialsInMenu::OnReloadTasksButtonClicked),
                                             Call(trials, &TrialsInMenu::EscapeReloadingBg));
    renewal.price->text = "Бесплатно";
    links.reloadTrialsBg = renewal.panel;
    links.reloadQuestionText = renewal.question;
    parts.menuLinks.trialsBg = window.parent();
}

void MenuSceneBuilder::BuildAviatecaPanel(GameObject& canvas, Parts& parts) {
    Aviateca::Links& aviateca = parts.aviatecaLinks;
    GameObject& window = WideModal("AviatecaPanel", canvas, "Авиатека");
    Ref<Aviateca> collection = parts.aviateca;
    platform::Button& sort = W::AddButton("SortButton", window, {0.0f, 1.0f}, {}, {520.0f, kHeaderButton.y},
                                          ButtonColor::Blue, std::string(Aviateca::kByDateAddedText), 32.0f,
                                          "ChangeSort", [collection] {
                                              // The button's step: one order further.
                                              if (collection) collection->ChangeSort(1);
                                          });
    W::Pin(sort.gameObject(), W::InnerRimCorner({0.0f, 1.0f}), {0.0f, 1.0f}, {kHeaderButtonInset, -kHeaderButtonDrop});
    aviateca.sortTypeText = &W::CaptionOf(sort);
    HeaderCloseButton(window, "OnAviatecaEscapeButtonClick", Call(parts.menu, &Menu::OnAviatecaEscapeButtonClick));
    // Three rows of cards under the divider at full height; the columns are centred, so the cards
    // keep clear of the rim at the sides.
    const float top = W::HeaderBottom(WindowHeight(window)) + 4.0f;
    GameObject& grid = ScrollingGrid("Cards", window, 40.0f, 48.0f, 40.0f, top, MenuTemplates::kCollectionCard, 0, false);
    grid.GetComponent<GridLayout>()->spacing = {12.0f, 12.0f};
    grid.GetComponent<GridLayout>()->centerColumns = true;
    // A narrow header has no room for the title between the sort button and the arrows.
    parts.layout->AddWideOnly(*window.FindChild("Title"));
    // Left of the close button, centred on it.
    ScrollButtons(window, *grid.parent(), {1.0f, 1.0f}, {}, MenuTemplates::kCollectionCard.y + 12.0f);
    const float arrowsRight = -(kHeaderButtonInset + kHeaderButton.x + 24.0f);
    const float arrowsDrop = -(kHeaderButtonDrop + (kHeaderButton.y - kScrollButton.y) * 0.5f);
    W::Pin(*window.FindChild("ScrollUpButton"), W::InnerRimCorner({1.0f, 1.0f}), {1.0f, 1.0f},
           {arrowsRight - kScrollButton.x - kScrollButtonGap, arrowsDrop});
    W::Pin(*window.FindChild("ScrollDownButton"), W::InnerRimCorner({1.0f, 1.0f}), {1.0f, 1.0f},
           {arrowsRight, arrowsDrop});
    aviateca.parent = &grid;
    aviateca.planeFrame = MenuTemplates::CollectionCard();
    parts.menuLinks.aviatecaBg = window.parent();
}

void MenuSceneBuilder::BuildStatisticsPanel(GameObject& canvas, Parts& parts) {
    StatisticsPanel::Links& panel = parts.statisticsPanelLinks;
    GameObject& window = WideModal("StatisticsPanel", canvas, "Статистика");
    Ref<StatisticsPanel> tabs = parts.statisticsPanel;
    struct Tab {
        const char* name;
        const char* caption;
        const char* handler;
        void (StatisticsPanel::*method)();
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
    float x = kTabInset;
    for (const Tab& entry : entries) {
        platform::Button& button = W::AddTab(entry.name, window, tabAnchor, {x, -TabsTop(window)}, kTab, ButtonColor::Blue,
                                             entry.caption, 36.0f, entry.handler, [tabs, method = entry.method] {
                                                 if (tabs) (tabs.get()->*method)();
                                             });
        *entry.button = &button.gameObject();
        x += kTab.x + 20.0f;
    }
    HeaderCloseButton(window, "OnStatisticsEscapeButtonClick", Call(parts.menu, &Menu::OnStatisticsEscapeButtonClick));
    BuildPlayerTab(window, parts);
    BuildPlaneTab(window, parts);
    BuildHangarTab(window, parts);
    parts.menuLinks.statisticsBg = window.parent();
}

void MenuSceneBuilder::BuildPlayerTab(GameObject& window, Parts& parts) {
    GameObject& view = TabView("PlayerView", window);
    W::AddImage(view, nullptr, Palette::kStatisticsBack, Clicks::PassThrough);
    constexpr int kPerColumn = PlayerStatistics::kLabelCount / 2;
    for (int column = 0; column < 2; ++column) {
        GameObject& labels = W::Spanning("Column", view, {0.5f * static_cast<float>(column), 0.0f},
                                         {0.5f * static_cast<float>(column + 1), 1.0f}, 30.0f, 16.0f, 16.0f, 16.0f);
        for (int row = 0; row < kPerColumn; ++row) {
            const float top = 1.0f - static_cast<float>(row) / kPerColumn;
            GameObject& line = W::Spanning("Line", labels, {0.0f, top - 1.0f / kPerColumn}, {1.0f, top}, 0.0f, 0.0f,
                                           0.0f, 0.0f);
            // Long lines take two lines in a narrow window's half.
            parts.layout->AddFontSize(W::AddLabel(line, "", 32.0f, Palette::kText, platform::TextAlign::Left), 28.0f);
        }
    }
    parts.playerStatisticsLinks.parent = &view;
    parts.statisticsPanelLinks.playerStatisticsPanel = &view;
}

void MenuSceneBuilder::BuildPlaneTab(GameObject& window, Parts& parts) {
    GameObject& view = TabView("PlaneView", window);
    const char* captions[] = {"Самолёт", "Полётов", "Очки", "Пробег", "Время", "Очков ср.", "Дист. ср.",
                              "Скор. ср.", "Время ср.", "Лучший счёт", "Лучшая дист."};
    GameObject& header = W::Spanning("Header", view, {0.0f, 1.0f}, {1.0f, 1.0f}, 8.0f, -64.0f, 8.0f, 0.0f);
    W::AddImage(header, nullptr, Palette::kBar, Clicks::PassThrough);
    for (std::size_t column = 1; column + 1 < MenuTemplates::kPlaneRowColumns.size(); ++column) {
        GameObject& cell = W::Spanning("Caption", header, {MenuTemplates::kPlaneRowColumns[column], 0.0f},
                                       {MenuTemplates::kPlaneRowColumns[column + 1], 1.0f}, 2.0f, 2.0f, 2.0f, 2.0f);
        parts.layout->AddFontSize(W::AddLabel(cell, captions[column - 1], 20.0f, Palette::kMuted), 18.0f);
    }
    GameObject& rows = ScrollingGrid("Rows", view, 0.0f, 0.0f, 0.0f, 72.0f, {1600.0f, 104.0f}, 1, true);
    rows.GetComponent<GridLayout>()->spacing = {0.0f, 8.0f};
    // On the tab row, at the view's right.
    const float tabsMiddle = kViewBelowTabs + kTab.y * 0.5f;
    ScrollButtons(view, *rows.parent(), {1.0f, 1.0f}, {-(kScrollButton.x + kScrollButtonGap), tabsMiddle + kScrollButton.y * 0.5f},
                  112.0f);
    EmptyNotice(view, rows, kNoPlaneRowsText, 72.0f);
    parts.planeStatisticsLinks.frameParent = &rows;
    parts.planeStatisticsLinks.rowTemplate = MenuTemplates::PlaneStatisticsRow();
    parts.statisticsPanelLinks.planeStatisticsPanel = &view;
}

void MenuSceneBuilder::BuildHangarTab(GameObject& window, Parts& parts) {
    GameObject& view = TabView("HangarView", window);
    GameObject& rows = W::Filling("Rows", view);
    auto* layout = rows.AddComponent<GridLayout>();
    layout->columns = 1;
    layout->fitWidth = true;
    layout->cellSize = {1600.0f, 220.0f};
    layout->spacing = {0.0f, 14.0f};
    EmptyNotice(view, rows, kNoHangarRowsText, 0.0f);
    parts.hangarsStatisticsLinks.parent = &rows;
    parts.statisticsPanelLinks.hangarsStatisticsPanel = &view;
}

void MenuSceneBuilder::BuildHelpPanel(GameObject& canvas, Parts& parts) {
    GameObject& window = W::Modal("PlayerStatisticsPanel", canvas, {1300.0f, 860.0f}, "Справка");
    Body(window, kHelpText, 36.0f);
    CloseButton(window, "OnPlayerStatisticsEscapeButtonClick",
                Call(parts.menu, &Menu::OnPlayerStatisticsEscapeButtonClick));
    parts.menuLinks.playerStatisticsBg = window.parent();
}

void MenuSceneBuilder::BuildSettingsPanel(GameObject& canvas, Parts& parts) {
    Menu::Links& menu = parts.menuLinks;
    Ref<Menu> menuRef = parts.menu;
    GameObject& window = W::Modal("SettingsPanel", canvas, {1300.0f, 960.0f}, "Настройки");
    auto caption = [&window](const char* name, const char* text, float y) {
        W::AddLabel(W::Widget(name, window, {0.0f, 1.0f}, {80.0f, y}, {480.0f, 80.0f}), text, 36.0f, Palette::kText,
                    platform::TextAlign::Left);
    };
    caption("FrameRateCaption", "Частота кадров", -180.0f);
    platform::Button& frameRate = W::AddButton("FrameRateButton", window, {1.0f, 1.0f}, {-80.0f, -180.0f},
                                               {560.0f, 84.0f}, ButtonColor::Blue, "60 кадров/с", 36.0f,
                                               "ChangeFrameRate", Call(menuRef, &Menu::ChangeFrameRate));
    menu.frameRateText = &W::CaptionOf(frameRate);

    caption("RecordingCaption", "Статистика", -282.0f);
    platform::Button& recording = W::AddButton("RecordingButton", window, {1.0f, 1.0f}, {-80.0f, -282.0f},
                                               {560.0f, 84.0f}, ButtonColor::Grey, "Запись статистики: выкл.", 32.0f,
                                               "ChangeRecordStatistics", Call(menuRef, &Menu::ChangeRecordStatistics));
    // The recording state colours the button's picture: the image of the caption's parent.
    menu.changeRecordingStatisticsText = &W::CaptionOf(recording);

    struct Volume {
        const char* name;
        ChangeVolume::Links* control;
        float y;
    };
    for (const Volume& volume : {Volume{"MusicVolume", &parts.musicVolumeLinks, -390.0f},
                                 Volume{"SoundVolume", &parts.soundVolumeLinks, -490.0f}}) {
        GameObject& text = W::Widget(std::string(volume.name) + "Text", window, {0.0f, 1.0f}, {80.0f, volume.y},
                                     {480.0f, 80.0f});
        volume.control->volumeText = &W::AddLabel(text, "", 36.0f, Palette::kText, platform::TextAlign::Left);
        GameObject& slider = W::Widget(volume.name, window, {1.0f, 1.0f}, {-80.0f, volume.y - 18.0f}, {560.0f, 44.0f});
        volume.control->slider = &W::AddSlider(slider);
    }

    caption("MusicCaption", "Музыка в меню", -590.0f);
    Ref<ChangeMusicInMenu> music = parts.music;
    const char* tracks[] = {"Марш", "Вальс"};
    for (int track = 0; track < ChangeMusicInMenu::kTrackCount; ++track) {
        platform::Button& button = W::AddButton(
            "TrackButton", window, {1.0f, 1.0f}, {-80.0f - 290.0f * static_cast<float>(1 - track), -590.0f},
            {270.0f, 84.0f}, ButtonColor::Green, tracks[track], 36.0f, "ChangeMusic", [music, track] {
                if (music) music->ChangeMusic(track);
            });
        parts.musicLinks.trackButtons.emplace_back(button.GetComponent<platform::Image>());
    }

    W::AddButton("ChangelogButton", window, {0.5f, 0.0f}, {-300.0f, 180.0f}, {560.0f, 90.0f}, ButtonColor::Blue,
                 "Changelog", 38.0f, "OnChangelogButtonCLick", Call(menuRef, &Menu::OnChangelogButtonCLick));
    W::AddButton("NewsButton", window, {0.5f, 0.0f}, {300.0f, 180.0f}, {560.0f, 90.0f}, ButtonColor::Blue,
                 "Новости игры", 38.0f, "TransitionInTelegramChannel",
                 Call(menuRef, &Menu::TransitionInTelegramChannel));
    CloseButton(window, "OnSettingsEscapeButtonClick", Call(menuRef, &Menu::OnSettingsEscapeButtonClick));
    menu.settingsBg = window.parent();
}

void MenuSceneBuilder::BuildChangelogPanel(GameObject& canvas, Parts& parts) {
    GameObject& window = W::Modal("ChangelogPanel", canvas, {1400.0f, 920.0f}, "Что нового");
    Body(window, kChangelogText, 34.0f, 400.0f);
    GameObject& pictures = W::Spanning("NewPlanes", window, {0.0f, 0.0f}, {1.0f, 0.0f}, 70.0f, 160.0f, 70.0f, -380.0f);
    // The pictures first, then the grid that places them, in the frame the panel opens.
    parts.changelogPictures = pictures.AddComponent<CreateObj>();
    auto* layout = pictures.AddComponent<GridLayout>();
    layout->cellSize = {290.0f, 150.0f};
    layout->spacing = {16.0f, 10.0f};
    parts.changelogPictures->parent = &pictures;
    parts.changelogPictures->PP = MenuTemplates::Picture();
    CloseButton(window, "OnChangelogEscapeButtonClick", Call(parts.menu, &Menu::OnChangelogEscapeButtonClick));
    parts.menuLinks.changelogPanel = window.parent();
}

void MenuSceneBuilder::BuildLevelPanel(GameObject& canvas, Parts& parts) {
    GameObject& window = W::Modal("PlaneLvlPanel", canvas, {1200.0f, 780.0f}, "Уровень самолёта");
    auto* panel = window.parent()->AddComponent<PlaneLvlPanel>();
    PlaneLvlPanel::Links links;
    links.lvlText = &W::AddLabel(W::Widget("LvlText", window, {0.5f, 1.0f}, {0.0f, -150.0f}, {1000.0f, 100.0f}), "",
                                 72.0f, Color::White());
    GameObject& bar = W::Widget("ExperienceSlider", window, {0.5f, 1.0f}, {0.0f, -290.0f}, {980.0f, 56.0f});
    // Not interactable: the slider shows the level's progress as a bar.
    auto* slider = &W::AddSlider(bar);
    slider->interactable = false;
    slider->trackColor = Palette::kProgressTrack;
    slider->fillColor = Palette::kExperienceFill;
    links.experienceSlider = slider;
    links.percentText = &W::AddLabel(W::Widget("PercentText", window, {0.5f, 1.0f}, {0.0f, -360.0f}, {600.0f, 70.0f}),
                                     "", 44.0f, Palette::kTitle);
    links.experienceText = &W::AddLabel(
        W::Widget("ExperienceText", window, {0.5f, 1.0f}, {0.0f, -440.0f}, {1000.0f, 70.0f}), "", 40.0f, Palette::kText);
    W::AddLabel(W::Widget("Hint", window, {0.5f, 0.0f}, {0.0f, 170.0f}, {1000.0f, 110.0f}), kLevelHint, 28.0f, Palette::kMuted);
    panel->SetLinks(std::move(links));
    CloseButton(window, "OnPlaneLvlEscapeButtonClick", Call(parts.menu, &Menu::OnPlaneLvlEscapeButtonClick));
    parts.menuLinks.planeLvlPanel = window.parent();
}

void MenuSceneBuilder::BuildSmallPanels(GameObject& canvas, Parts& parts) {
    Menu::Links& menu = parts.menuLinks;
    GameObject& gift = W::Modal("NewYearGiftWindow", canvas, {1000.0f, 640.0f}, "Новогодний подарок");
    Body(gift, "Зимний ангар ждёт вас в магазине: одно открытие бесплатно!", 38.0f);
    W::AddButton("OpenButton", gift, {0.5f, 0.0f}, {0.0f, 40.0f}, {420.0f, 104.0f}, ButtonColor::Green, "Открыть", 42.0f,
                 "OpenNewYearGift", Call(parts.menu, &Menu::OpenNewYearGift));
    menu.newYearGiftWindow = gift.parent();

    GameObject& warning = W::Modal("WarningPanel", canvas, {1100.0f, 660.0f}, "Только в сети");
    Body(warning, kWarningText, 36.0f);
    CloseButton(warning, "OnEscapeWarningPanel", Call(parts.menu, &Menu::OnEscapeWarningPanel), "Понятно");
    menu.warningPanel = warning.parent();

    GameObject& online = W::Modal("OnlineLoadingPanel", canvas, {1000.0f, 520.0f}, "Подключение…");
    Body(online, "Сервер просит подождать. Повторяем сохранение каждые 2 секунды…", 36.0f, 60.0f);
    menu.onlineLoadingPanel = online.parent();
}

void MenuSceneBuilder::BuildLoadingPanel(GameObject& canvas, Parts& parts) {
    GameObject& panel = W::Filling("LoadingPanel", canvas);
    W::AddImage(panel, nullptr, Palette::kBar, Clicks::Catch);
    W::AddLabel(W::Widget("Title", panel, {0.5f, 0.5f}, {0.0f, 160.0f}, {1200.0f, 120.0f}), "Загрузка…", 80.0f,
                Palette::kTitle);
    GameObject& tip = W::Widget("AdvicesText", panel, {0.5f, 0.5f}, {0.0f, -90.0f}, {1300.0f, 300.0f});
    auto& label = W::AddLabel(tip, "", 40.0f, Palette::kText);
    label.richText = true;
    parts.menuLinks.advicesText = &label;
    parts.menuLinks.loadingBg = &panel;
    panel.SetActive(false);
}

void MenuSceneBuilder::WireContent(const GameContent& content, Parts& parts) {
    const PlaneCatalogue& planes = content.planes;
    const HangarCatalogue& hangars = content.hangars;
    Menu::Links& menu = parts.menuLinks;
    ContainerLoot& loot = *parts.containerLoot;
    // Plane pictures are painted when first shown (PlaneStatistics::PlaneImage).
    parts.planeStatistics->planesImages.assign(planes.Planes().size(), nullptr);
    parts.planeStatisticsLinks.planesNumber = planes.Count();
    parts.playerStatisticsLinks.planesNumber = planes.Count();
    parts.planeStatisticsLinks.paintPicture = [list = planes.Planes()](int id) -> platform::SpritePtr {
        if (id < 0 || id >= static_cast<int>(list.size())) return nullptr;
        return art::SpriteLibrary::PlanePicture(list[static_cast<std::size_t>(id)]);
    };
    parts.musicLinks.sounds = MenuTracks();
    for (const PlaneSpec& plane : planes.Planes()) {
        auto record = std::make_shared<Plane>();
        MenuTemplates::FillPlane(*record, plane);
        menu.planesTemplates.push_back({MenuTemplates::PlaneModel(plane), std::move(record)});
        loot.planesNames.push_back(plane.name);
    }
    menu.builtInOwnership = InitialOwnership(planes.Count());
    for (int i = 0; i < Menu::kFlagCount; ++i)
        menu.flagsSprites[static_cast<std::size_t>(i)] = art::SpriteLibrary::Flag(i);
    menu.newsChannelUrl = content.links.NewsChannelUrl();

    for (int code = 0; code < ContainerLoot::kRarityCount; ++code) {
        loot.rarityOfFrame[static_cast<std::size_t>(code)] = kRarityLabels[static_cast<std::size_t>(code)];
        parts.aviatecaLinks.rarityCards[static_cast<std::size_t>(code)] = art::SpriteLibrary::PlaneFrame(code);
    }
    loot.commonPlanes = planes.RarityList(ContainerLoot::kCommon);
    loot.rarePlanes = planes.RarityList(ContainerLoot::kRare);
    loot.veryRarePlanes = planes.RarityList(ContainerLoot::kVeryRare);
    loot.legendaryPlanes = planes.RarityList(ContainerLoot::kLegendary);
    loot.winterPlanes = planes.RarityList(ContainerLoot::kWinter);
    parts.containerLootLinks.statisticsHangarKinds = kStatisticsHangarKinds;
    parts.containerLootLinks.audio = parts.musicSource;
    // Backings on which each rarity label colour reads: light behind black, dark behind the bright ones.
    parts.aviatecaLinks.rarityBackings = Palette::kRarityBackings;

    for (const HangarSpec& hangar : hangars.Hangars()) {
        if (hangar.id >= kStatisticsHangarKinds) continue;
        parts.hangarsStatistics->hangarsNames.push_back(hangar.name);
        parts.hangarsStatisticsLinks.rowTemplates.push_back(MenuTemplates::HangarStatisticsRow(hangar));
    }

    HandOverLinks(parts);

    const int newest = std::max(0, planes.Count() - kChangelogPlanes);
    for (int id = newest; id < planes.Count(); ++id) {
        parts.changelogPictures->temp.push_back(parts.planeStatistics->PlaneImage(id));
    }
}

void MenuSceneBuilder::HandOverLinks(Parts& parts) {
    parts.menu->SetLinks(std::move(parts.menuLinks));
    parts.aviateca->SetLinks(std::move(parts.aviatecaLinks));
    parts.planeStatistics->SetLinks(std::move(parts.planeStatisticsLinks));
    parts.playerStatistics->SetLinks(std::move(parts.playerStatisticsLinks));
    parts.hangarsStatistics->SetLinks(std::move(parts.hangarsStatisticsLinks));
    parts.containerLoot->SetLinks(std::move(parts.containerLootLinks));
    parts.statisticsPanel->SetLinks(std::move(parts.statisticsPanelLinks));
    parts.tasks->SetLinks(std::move(parts.tasksLinks));
    parts.trials->SetLinks(std::move(parts.trialsLinks));
    parts.music->SetLinks(std::move(parts.musicLinks));
    parts.musicVolume->SetLinks(std::move(parts.musicVolumeLinks));
    parts.soundVolume->SetLinks(std::move(parts.soundVolumeLinks));
}

void RegisterMenuScene(const GameContent& content) {
    platform::SceneManager::RegisterBuilder(MenuSceneBuilder::kSceneIndex,
                                            [&content](platform::Scene& scene) { MenuSceneBuilder::Build(scene, content); });
}

}  // namespace propwash
