#include "game/menu/Menu.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "base/Clock.h"
#include "base/FloatChars.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "game/art/Palette.h"
#include "game/hangars/Container.h"
#include "game/hangars/ContainerLoot.h"
#include "game/menu/Advices.h"
#include "game/menu/Aviateca.h"
#include "game/menu/MenuBackend.h"
#include "game/menu/NewYearGift.h"
#include "game/menu/PlaneFrame.h"
#include "game/menu/PlaneLvlPanel.h"
#include "game/progress/TasksInMenu.h"
#include "game/progress/TrialsInMenu.h"
#include "game/rules/FixedDecimal.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/save/CloudRecordBuilder.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "game/stats/HangarsStatistics.h"
#include "game/stats/PlaneStatistics.h"
#include "game/stats/StatisticsPanel.h"
#include "game/widgets/DeferredPicture.h"
#include "prefs/PlayerPrefs.h"
#include "shared/Log.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace propwash {

using platform::Color;
using platform::GameObject;

namespace {

constexpr std::string_view kRecordingOnText = "Запись статистики: вкл.";
constexpr std::string_view kRecordingOffText = "Запись статистики: выкл.";
constexpr std::string_view kFrameRateSuffix = " кадров/с";
constexpr std::string_view kConnectText = "Подключиться";
constexpr std::string_view kChangeAccountText = "Сменить аккаунт";
constexpr std::string_view kTipPrefix = "Совет:\n";
constexpr std::string_view kLiveEntry = "Data";
constexpr std::array<std::string_view, Menu::kFlagCount> kNations{"GER", "USA", "RUS", "BRI", "JAP", "CHE", "ITA"};

// The platform's default float text: the shortest form that reads back the same value ("4.2", "1100").
std::string FloatText(float value) {
    char text[32];
    auto [end, error] = platform::ToChars(text, text + sizeof text, value);
    if (error != std::errc()) return "0";
    return std::string(text, end);
}

// The fixed-point number formats "0.0" and "0.00".
std::string Fixed(float value, int decimals) { return FixedDecimal::Format(value, decimals); }

bool Shown(const platform::Ref<GameObject>& panel) { return panel && panel->activeSelf(); }

void Show(const platform::Ref<GameObject>& panel, bool shown) {
    if (panel) panel->SetActive(shown);
}

// The colour of the selected plane's title by its rarity word; false for a word outside the five.
bool RarityColor(std::string_view rarity, Color& colour) {
    const auto& colours = art::Palette::kTitleByRarity;
    if (rarity == "common") {
        colour = colours[0];
    } else if (rarity == "rare") {
        colour = colours[1];
    } else if (rarity == "veryRare") {
        colour = colours[2];
    } else if (rarity == "legendary") {
        colour = colours[3];
    } else if (rarity == "winter") {
        colour = colours[4];
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Creation ---------------------------------------------------------------------------------------

void Menu::SetLinks(Links links) {
    _links = std::move(links);
    _isPlaneBuyed = _links.builtInOwnership;
}

void Menu::Awake() {
    ApplyFrameRate();
    FindLinks();
    _isPlaneDisplayed = true;
    LoadGame();
}

void Menu::Start() {
    if (_links.planeLvlPanel) _planeLvlPanelScript = _links.planeLvlPanel->GetComponent<PlaneLvlPanel>();
    ShowChangelogOnce();
    GrantMaintenanceCompensation();
    SaveOnlineData();
    OfferNewYearGift();
}

void Menu::OfferNewYearGift() {
    // At a start of the menu, once a day, while the winter hangar's free opening waits for a player
    // who can open it; never on top of the changelog of a first start (the next start shows it).
    if (!IsLogged() || !Container::WinterOpeningDue() || PanelShown(Panel::Changelog) || NewYearGift::ShownToday())
        return;
    CreateNewYearGiftWindow();
}

void Menu::ApplyFrameRate() {
    int rate = kDefaultFrameRate;
    // A stored rate that is not a positive number would stall the window's pacing.
    if (PlayerPrefsSafe::HasKey(keys::TargetFrameRate)) rate = PlayerPrefsSafe::GetInt(keys::TargetFrameRate);
    if (rate <= 0) rate = kDefaultFrameRate;
    platform::Application::SetTargetFrameRate(rate);
    if (_links.frameRateText) {
        _links.frameRateText->text =
            std::to_string(platform::Application::targetFrameRate()) + std::string(kFrameRateSuffix);
    }
}

void Menu::FindLinks() {
    if (GameObject* manager = GameObject::FindWithTag(MenuBackend::kTag)) {
        if (auto* backend = manager->GetComponent<MenuBackend>()) _backendManager = dynamic_cast<Component*>(backend);
    }
    _aviateca = GetComponent<Aviateca>();
    _containerLoot = GetComponent<ContainerLoot>();
    _planeStatistics = GetComponent<PlaneStatistics>();
    _statisticsPanel = GetComponent<StatisticsPanel>();
    _hangarsStatistics = GetComponent<HangarsStatistics>();
    _tasksInMenu = GetComponent<TasksInMenu>();
    _trialsInMenu = GetComponent<TrialsInMenu>();
}

void Menu::ShowChangelogOnce() {
    if (PlayerPrefsSafe::GetInt(keys::Changelog) == kChangelogVersion) return;
    OnChangelogButtonCLick();
    PlayerPrefsSafe::SetInt(keys::Changelog, kChangelogVersion);
}

void Menu::GrantMaintenanceCompensation() {
    // Without a logged-in player the flag waits for the next start that has one.
    if (!PlayerPrefsSafe::GetBool(keys::TechnicalWorks) || !IsLogged()) return;
    const ProtectedInt key = keys::RecievedReward[kMaintenanceHangar];
    PlayerPrefsSafe::SetInt(key, PlayerPrefsSafe::GetInt(key) + kMaintenanceOpenings);
    PlayerPrefsSafe::SetBool(keys::TechnicalWorks, false);
    SaveGame();
}

// Frames -----------------------------------------------------------------------------------------

void Menu::Update() {
    // A call that failed between two saves (its deadline passed) shows at once, not at the next save.
    if (_links.offlineGameImg && Shown(_links.offlineGameImg) == IsLogged()) ShowOnlineState();
    WatchConnection();
    HandleEscape();
    DisplayPlane();
}

void Menu::WatchConnection() {
    const double minutes = platform::Clock::Now().SecondsSince(_lastServerAnswer) / 60.0;
    if (minutes < 1.0 || !IsLogged()) return;
    Backend()->SetLogged(false);
    // Openings and coupon purchases in the shop write the store behind the menu's back.
    if (Shown(_links.shopBg)) ReloadMoneyAndSelection();
    ChangeAccount();
}

void Menu::ReloadMoneyAndSelection() {
    _money = PlayerPrefsSafe::GetFloat(keys::Money);
    PlayerPrefsSafe::GetBoolArray(keys::IsPlaneBuyed, _isPlaneBuyed);
    const int selected = PlayerPrefsSafe::GetInt(keys::IdPlayerPlane);
    if (selected >= 0 && selected < PlanesNumber() && selected != _idPlayerPlane) {
        _idPlayerPlane = selected;
        ChangePropertyes(selected);
    }
}

void Menu::HandleEscape() {
    if (!platform::Input::GetKey(platform::KeyCode::Escape) || Shown(_links.onlineLoadingPanel)) return;
    // One panel a press, the first shown in this order; the trials, the warning, the gift window and
    // the hangar results stay open.
    constexpr Panel kClosedFirst[] = {Panel::Statistics, Panel::Tasks,    Panel::PlayerStatistics, Panel::Aviateca,
                                      Panel::Changelog,  Panel::Settings, Panel::PlaneLvl};
    for (const Panel panel : kClosedFirst) {
        if (PanelShown(panel)) {
            ClosePanel(panel);
            return;
        }
    }
    const bool shopOnly = Shown(_links.shopBg) && !Shown(_links.resultsPanel) && !Shown(_links.acceptBuyingWindow) &&
                          !Shown(_links.acceptBuyingByCouponsWindow) &&
                          !Shown(_links.acceptCaseBuyingWindow) && !Shown(_links.chancesPanel);
    if (shopOnly) {
        ClosePanel(Panel::Shop);
    } else if (Shown(_links.shopBg) && Shown(_links.chancesPanel)) {
        Show(_links.chancesPanel, false);
    } else if (Shown(_links.acceptCaseBuyingWindow)) {
        Show(_links.acceptCaseBuyingWindow, false);
    } else if (Shown(_links.acceptBuyingWindow)) {
        Show(_links.acceptBuyingWindow, false);
    } else if (Shown(_links.acceptBuyingByCouponsWindow)) {
        Show(_links.acceptBuyingByCouponsWindow, false);
    }
}

void Menu::DisplayPlane() {
    GameObject* model = PlaneInMenu();
    if (_isPlaneDisplayed) {
        if (AnyBlockingPanelShown()) return;
        if (model == nullptr) {
            CreatePlane(_idPlayerPlane);
        } else if (!model->activeInHierarchy()) {
            StartSeekRoutine(0);
        }
    } else if (model != nullptr) {
        DestroyPlane();
        StartHideRoutine(0);
    }
}

bool Menu::AnyBlockingPanelShown() const {
    for (const auto* panel :
         {&_links.acceptBuyingWindow, &_links.acceptBuyingByCouponsWindow, &_links.shopBg, &_links.statisticsBg, &_links.tasksBg, &_links.playerStatisticsBg,
          &_links.aviatecaBg, &_links.loadingBg, &_links.settingsBg, &_links.warningPanel, &_links.changelogPanel,
          &_links.newYearGiftWindow, &_links.trialsBg, &_links.planeLvlPanel}) {
        if (Shown(*panel)) return true;
    }
    return false;
}

// Loading and saving ----------------------------------------------------------------------------

void Menu::LoadGame() {
    PlayerPrefsSafe::GetBoolArray(keys::IsPlaneBuyed, _isPlaneBuyed);
    _idPlayerPlane = PlayerPrefsSafe::GetInt(keys::IdPlayerPlane);
    if (_idPlayerPlane < 0 || _idPlayerPlane >= PlanesNumber()) {
        // A plane this build does not have (an older or newer catalogue): fall back on the first one.
        _idPlayerPlane = 0;
    }
    _money = PlayerPrefsSafe::GetFloat(keys::Money);
    _record = PlayerPrefsSafe::GetFloat(keys::Record);
    _experience = PlayerPrefsSafe::GetFloat(keys::Experience[_idPlayerPlane]);
    ShowMoney();
    if (MenuBackend* backend = Backend()) backend->SaveBackups();
    SpawnPlaneFrames();
    HidePlanes();
    GiveFramesPictures();
    _isPlaneDisplayed = true;
    if (PlayerPrefsSafe::GetFloat(keys::TotalGamesPlayer) <= 0.0f) Show(_links.statsButtons, false);
}

void Menu::SaveGame() {
    SaveOwnership();
    PlayerPrefsSafe::SetInt(keys::IdPlayerPlane, _idPlayerPlane);
    PlayerPrefsSafe::SetFloat(keys::Money, _money);
    PlayerPrefsSafe::SetFloat(keys::Record, _record);
    PlayerPrefsSafe::SetFloat(keys::StartSpeed, _startSpeed);
    PlayerPrefsSafe::SetFloat(keys::MaxSpeed, _maxSpeed);
    PlayerPrefsSafe::SetFloat(keys::ControllAbility, _controllAbility);
    PlayerPrefsSafe::SetFloat(keys::Multiplier, _multiplier);
    PlayerPrefsSafe::SetFloat(keys::Weight, _weight);
    PlayerPrefsSafe::SetFloat(keys::Power, _power);
    PlayerPrefsSafe::SetInt(keys::PlaneLvl[_idPlayerPlane], _planeLvl);
    PlayerPrefsSafe::SetFloat(keys::Experience[_idPlayerPlane], _experience);
    const int count = std::min(static_cast<int>(_isPlaneBuyed.size()), PlanesNumber());
    for (int i = 0; i < count; ++i) {
        Plane& plane = *_links.planesTemplates[static_cast<std::size_t>(i)].plane;
        const float experience = PlayerPrefsSafe::GetFloat(keys::Experience[i]);
        PlayerPrefsSafe::SetInt(keys::PlaneLvl[i],
                                FormatNumsHelper::CheckLvl(experience, plane.startSpeed, plane.GetMultiplier(),
                                                           plane.GetBoost()));
    }
    PlayerPrefsSafe::SetDate(keys::LastOfflineSave, platform::Clock::Now().ToText());
    ShowMoney();
}

void Menu::SaveOwnership() { PlayerPrefsSafe::SetBoolArray(keys::IsPlaneBuyed, _isPlaneBuyed); }

void Menu::SaveOnlineData() {
    ShowOnlineState();
    if (!IsLogged()) return;
    Backend()->SaveData(kLiveEntry);
    _lastServerAnswer = platform::Clock::Now();
}

void Menu::ShowOnlineState() {
    const bool logged = IsLogged();
    Show(_links.offlineGameImg, !logged);
    if (_links.logoutButtonText) _links.logoutButtonText->text = logged ? kChangeAccountText : kConnectText;
}

Data Menu::ReturnClass() {
    const int hangarKinds = _hangarsStatistics ? _hangarsStatistics->HangarKinds() : 0;
    Data data = CloudRecordBuilder(_isPlaneBuyed, hangarKinds).Build(platform::Clock::Now());
    _isPlaneBuyed = data.isPlaneBuyed;
    return data;
}

void Menu::ShowMoney() {
    if (_links.moneyText) _links.moneyText->text = FormatNumsHelper::FormatNum(_money);
}

// Plane cards and the model ----------------------------------------------------------------------

void Menu::SpawnPlaneFrames() {
    if (static_cast<int>(_planeFrames.size()) == PlanesNumber()) {
        for (const auto& frame : _planeFrames) {
            if (frame) Destroy(frame.get());
        }
    }
    _planeFrames.assign(static_cast<std::size_t>(PlanesNumber()), nullptr);
    for (int j = 0; j < PlanesNumber(); ++j) {
        GameObject* frame = Instantiate(_links.planeFrame, _links.parent.get());
        _planeFrames[static_cast<std::size_t>(j)] = frame;
        if (auto* card = frame->GetComponent<PlaneFrame>()) card->SetId(j);
        const std::vector<platform::Image*> images = frame->GetComponentsInChildren<platform::Image>();
        if (images.size() > 2) {
            images[1]->sprite = CheckNation(ReturnNation(j));
            images[1]->SetEnabled(images[1]->sprite != nullptr);  // no flag rather than a blank box
        }
        platform::Label* name = FrameNameLabel(j);
        if (name && _containerLoot && j < static_cast<int>(_containerLoot->planesNames.size())) {
            name->text = _containerLoot->planesNames[static_cast<std::size_t>(j)];
        }
    }
}

void Menu::HidePlanes() {
    for (int id = 1; id < PlanesNumber(); ++id) {
        if (CheckPlane(id) == 0 && _planeFrames[static_cast<std::size_t>(id)]) {
            _planeFrames[static_cast<std::size_t>(id)]->SetActive(false);
        }
    }
}

void Menu::GiveFramesPictures() {
    for (int id = 0; id < static_cast<int>(_planeFrames.size()); ++id) {
        GameObject* frame = _planeFrames[static_cast<std::size_t>(id)].get();
        if (frame == nullptr) continue;
        const std::vector<platform::Image*> images = frame->GetComponentsInChildren<platform::Image>();
        if (images.size() <= 2) continue;
        // The hidden cards (planes not owned) get theirs if they are ever shown.
        DeferredPicture::Assign(*images[2], [pictures = _planeStatistics, id] {
            return pictures ? pictures->PlaneImage(id) : nullptr;
        });
    }
}

void Menu::ShowFrame(int id) {
    if (GameObject* frame = PlaneFrameObject(id)) frame->SetActive(true);
}

void Menu::OnPlaneButtonClick(int id) {
    if (CheckPlane(id) == 0) return;
    DestroyPlane();
    _idPlayerPlane = id;
    CreatePlane(id);
}

void Menu::CreatePlane(int id) {
    DestroyPlane();
    ChangePropertyes(id);
    if (PlaneInMenu()) DestroyPlane();
    const PlaneTemplate* plane = GetPlaneTemplate(id);
    if (plane == nullptr || !_links.spawnPoint) return;
    _planeInMenu = Instantiate(plane->model, _links.spawnPoint->transform().position(), 0.0f, _links.spawnPoint.get());
    if (platform::Label* name = FrameNameLabel(id)) name->color = art::Palette::kSelectedName;
    SaveGame();
}

void Menu::DestroyPlane() {
    GameObject* model = PlaneInMenu();
    if (model == nullptr) return;
    if (platform::Label* name = FrameNameLabel(_idPlayerPlane)) name->color = Color::Black();
    Destroy(model);
}

void Menu::StartHideRoutine(int counter) {
    StartRoutine(kModelRoutineSeconds, [this, counter](platform::Routine&) {
        if (PlaneInMenu() == nullptr || counter > 1) return;
        DestroyPlane();
        StartHideRoutine(counter + 1);
    });
}

void Menu::StartSeekRoutine(int counter) {
    StartRoutine(kModelRoutineSeconds, [this, counter](platform::Routine&) {
        if (counter >= 2) return;
        CreatePlane(_idPlayerPlane);
        StartSeekRoutine(counter + 1);
    });
}

GameObject* Menu::PlaneInMenu() const {
    GameObject* model = _planeInMenu.get();
    return model != nullptr && !model->IsPendingDestroy() ? model : nullptr;
}

GameObject* Menu::PlaneFrameObject(int id) const {
    if (id < 0 || id >= static_cast<int>(_planeFrames.size())) return nullptr;
    return _planeFrames[static_cast<std::size_t>(id)].get();
}

platform::Label* Menu::FrameNameLabel(int id) const {
    GameObject* frame = PlaneFrameObject(id);
    return frame ? frame->GetComponentInChildren<platform::Label>() : nullptr;
}

void Menu::ChangePropertyes(int id) {
    const PlaneTemplate* plane = GetPlaneTemplate(id);
    if (plane == nullptr) return;
    Plane& record = *plane->plane;
    _startSpeed = record.startSpeed;
    _maxSpeed = record.maxSpeed;
    _controllAbility = record.controllAbility;
    _boost = record.GetBoost();
    _multiplier = record.GetMultiplier();
    _weight = record.weight;
    _power = record.power;
    _propertiesLoaded = true;

    _experience = PlayerPrefsSafe::GetFloat(keys::Experience[id]);
    const float distance = PlayerPrefsSafe::GetFloat(keys::TotalDistance[id]);
    if (_experience < distance) {
        // A plane's experience is never shown below the distance it has flown.
        _experience = distance;
        _planeLvl = FormatNumsHelper::CheckLvl(_experience, _startSpeed, _multiplier, _boost);
        SaveGame();
        SaveOnlineData();
    } else {
        _planeLvl = FormatNumsHelper::CheckLvl(_experience, _startSpeed, _multiplier, _boost);
    }

    Color colour;
    if (_links.planeNameText && RarityColor(record.rarity, colour)) _links.planeNameText->color = colour;
    if (_links.planeLvlText) _links.planeLvlText->text = std::to_string(_planeLvl) + " lvl";
    if (_links.planeNameText) {
        const platform::Label* name = FrameNameLabel(id);
        _links.planeNameText->text = name ? name->text : std::string();
    }
    if (_links.leftPropertyesText) {
        _links.leftPropertyesText->text =
            "Нач. скорость: " + FloatText(_startSpeed) + " км/ч\n\nМакс. скорость: " + FloatText(_maxSpeed) +
            " км/ч\n\nМощность двигателя: " + FloatText(_power) + (record.isReactive ? " кН" : " л. с.");
    }
    if (_links.rightPropertiesText) {
        _links.rightPropertiesText->text =
            "Управляемость: " + Fixed(_controllAbility, 1) + "\n\nУскорение: " + Fixed(_boost, 2) +
            "\n\nМножитель: " + Fixed(_multiplier, 2) + "\n\nМасса: " + FloatText(_weight) + " кг";
    }
}

// Ownership and money ----------------------------------------------------------------------------

int Menu::CheckPlane(int id) const {
    if (id < 0 || id >= static_cast<int>(_isPlaneBuyed.size())) return 0;
    return _isPlaneBuyed[static_cast<std::size_t>(id)] ? 1 : 0;
}

const PlaneTemplate* Menu::GetPlaneTemplate(int id) const {
    if (id < 0 || id >= PlanesNumber()) return nullptr;
    return &_links.planesTemplates[static_cast<std::size_t>(id)];
}

std::string Menu::ReturnNation(int id) const {
    const PlaneTemplate* plane = GetPlaneTemplate(id);
    return plane ? plane->plane->nation : std::string();
}

platform::SpritePtr Menu::CheckNation(std::string_view nation) const {
    for (std::size_t i = 0; i < kNations.size(); ++i) {
        if (nation == kNations[i]) return _links.flagsSprites[i];
    }
    return nullptr;
}

int Menu::GetPlane(int id) {
    if (id < 0 || id >= static_cast<int>(_isPlaneBuyed.size())) {
        Log::Warning("Menu: no plane " + std::to_string(id) + " to grant");
        return kAlreadyOwned;
    }
    if (CheckPlane(id) == 1) return kAlreadyOwned;
    _isPlaneBuyed[static_cast<std::size_t>(id)] = true;
    SaveOwnership();
    ShowFrame(id);
    SaveOnlineData();
    RefreshCollection();
    return kBought;
}

int Menu::Buyplane(float cost, int id) {
    _money = PlayerPrefsSafe::GetFloat(keys::Money);
    if (_money < cost) return kNotEnoughMoney;
    if (CheckPlane(id) == 1) return kAlreadyOwned;
    if (id < 0 || id >= static_cast<int>(_isPlaneBuyed.size())) {
        Log::Warning("Menu: no plane " + std::to_string(id) + " to buy");
        return kAlreadyOwned;
    }
    _money -= cost;
    _isPlaneBuyed[static_cast<std::size_t>(id)] = true;
    SaveOwnership();
    ShowFrame(id);
    _idPlayerPlane = id;
    ChangePropertyes(id);
    SaveGame();
    SaveOnlineData();
    RefreshCollection();
    ShowMoney();
    return kBought;
}

void Menu::GetRewardForTasks(float reward) {
    _money += reward;
    PlayerPrefsSafe::SetFloat(keys::TasksTotalMoney, PlayerPrefsSafe::GetFloat(keys::TasksTotalMoney) + reward);
    PlayerPrefsSafe::SetFloat(keys::Money, _money);
    ShowMoney();
}

int Menu::SendMoneyToReloadTasks(float price) {
    SaveOnlineData();
    if (price > _money) return 0;
    _money -= price;
    SaveGame();
    return 1;
}

std::optional<TrialCatalogue::PlaneValues> Menu::TrialPlaneValues(int id) const {
    const PlaneTemplate* plane = GetPlaneTemplate(id);
    if (plane == nullptr || !plane->plane) return std::nullopt;
    return TrialCatalogue::PlaneValues{plane->plane->startSpeed, plane->plane->maxSpeed,
                                       plane->plane->controllAbility};
}

void Menu::RefreshCollection() {
    if (_aviateca) _aviateca->Refresh();
}

// The backend connection -------------------------------------------------------------------------

MenuBackend* Menu::Backend() const { return dynamic_cast<MenuBackend*>(_backendManager.get()); }

bool Menu::IsLogged() const {
    const MenuBackend* backend = Backend();
    return backend != nullptr && backend->IsLogged();
}

void Menu::SendRecord() {
    if (IsLogged()) Backend()->SaveData(kLiveEntry);
}

void Menu::CheckDate() {
    if (MenuBackend* backend = Backend()) backend->CheckDate();
}

void Menu::SaveData(std::string_view dataName) {
    if (MenuBackend* backend = Backend(); backend != nullptr && backend->IsLogged()) backend->SaveData(dataName);
}

platform::SpritePtr Menu::PlaneFlag(int id) const { return CheckNation(ReturnNation(id)); }

platform::SpritePtr Menu::PlaneImage(int id) { return _planeStatistics ? _planeStatistics->PlaneImage(id) : nullptr; }

void Menu::HangarStatisticsChanged() {
    if (_hangarsStatistics) _hangarsStatistics->UpdateHangarsStatistics();
}

void Menu::ServerAnswer() { _lastServerAnswer = platform::Clock::Now(); }

void Menu::ChangeAccount() {
    SaveGame();
    SaveOnlineData();
    // The next login decides: into another account this local save is not offered as newer than
    // the cloud's; back into this one, its offline play is kept.
    PlayerPrefsSafe::SetBool(keys::AccountChangePending, true);
    if (MenuBackend* backend = Backend()) backend->Logout();
    platform::SceneManager::LoadScene(SceneIndex(SceneId::Login));
}

void Menu::StartOnlineLoading() {
    if (IsLogged() || Shown(_links.onlineLoadingPanel)) return;
    Show(_links.onlineLoadingPanel, true);
    PlaneOff();
    ReconnectPass();
}

void Menu::ReconnectPass() {
    StartHideRoutine(0);
    if (!IsLogged() && Shown(_links.onlineLoadingPanel)) {
        StartRoutine(kReconnectSeconds, [this](platform::Routine&) {
            PlaneOff();
            if (MenuBackend* backend = Backend()) backend->SaveData(kLiveEntry);
            ReconnectPass();
        });
    } else if (IsLogged()) {
        Show(_links.onlineLoadingPanel, false);
        PlaneOn();
    }
}

void Menu::OpenNewYearGift() {
    Show(_links.newYearGiftWindow, false);
    OnShopButtonCLick();
}

void Menu::CloseShopWindows() {
    for (const auto* window : {&_links.acceptBuyingWindow, &_links.acceptBuyingByCouponsWindow,
                               &_links.acceptCaseBuyingWindow, &_links.chancesPanel}) {
        Show(*window, false);
    }
}

void Menu::CreateNewYearGiftWindow() {
    PlaneOff();
    Show(_links.newYearGiftWindow, true);
}

// Panels -----------------------------------------------------------------------------------------

void Menu::OnPlayButtonClick() {
    PlaneOff();
    Show(_links.loadingBg, true);
    if (_links.advicesText) _links.advicesText->text = std::string(kTipPrefix) + std::string(Advices::GetAdvice());
    // Play pressed before the first model was shown: the flight still needs the plane's values.
    if (!_propertiesLoaded) ChangePropertyes(_idPlayerPlane);
    SaveGame();
    SaveOnlineData();
    platform::SceneManager::LoadScene(SceneIndex(SceneId::Flight));
}

// How each panel over the menu opens and closes. Opening: a panel that needs a logged-in player
// shows the warning instead; then save, send, show, the panel's own step, plane off. Closing: hide
// (with the panel it was opened over), load, send, plane on. The level panel hides the plane first
// and saves nothing.
struct Menu::PanelSteps {
    platform::Ref<GameObject> Links::*panel = nullptr;
    bool needsLogin = false;
    bool saves = true;          // opening saves
    bool sends = false;         // opening and closing send the cloud record
    bool planeOffFirst = false;
    void (Menu::*onShown)() = nullptr;
    platform::Ref<GameObject> Links::*alsoHides = nullptr;  // closing hides it too
};

const Menu::PanelSteps& Menu::StepsOf(Panel panel) {
    static const std::array<PanelSteps, kPanelCount> steps{{
        {.panel = &Links::shopBg, .needsLogin = true, .sends = true},
        {.panel = &Links::tasksBg, .needsLogin = true, .sends = true, .onShown = &Menu::LoadTasksScreen},
        {.panel = &Links::trialsBg, .needsLogin = true, .sends = true, .onShown = &Menu::LoadTrialsScreen},
        {.panel = &Links::statisticsBg, .onShown = &Menu::ShowPlayerStatisticsTab},
        {.panel = &Links::playerStatisticsBg},
        {.panel = &Links::aviatecaBg},
        {.panel = &Links::settingsBg, .onShown = &Menu::CheckRecordStatistics},
        {.panel = &Links::changelogPanel, .alsoHides = &Links::settingsBg},
        {.panel = &Links::planeLvlPanel, .saves = false, .planeOffFirst = true, .onShown = &Menu::FillPlaneLvlPanel},
    }};
    return steps[static_cast<std::size_t>(panel)];
}

void Menu::OpenPanel(Panel panel) {
    const PanelSteps& steps = StepsOf(panel);
    if (steps.needsLogin && !IsLogged()) {
        CreateWarningPanel();
        return;
    }
    if (steps.planeOffFirst) PlaneOff();
    if (steps.saves) SaveGame();
    if (steps.sends) SaveOnlineData();
    Show(_links.*steps.panel, true);
    if (steps.onShown) (this->*steps.onShown)();
    if (!steps.planeOffFirst) PlaneOff();
}

void Menu::ClosePanel(Panel panel) {
    const PanelSteps& steps = StepsOf(panel);
    if (panel == Panel::Shop) CloseShopWindows();
    if (steps.alsoHides) Show(_links.*steps.alsoHides, false);
    Show(_links.*steps.panel, false);
    LoadGame();
    if (steps.sends) SaveOnlineData();
    PlaneOn();
}

bool Menu::PanelShown(Panel panel) const { return Shown(_links.*StepsOf(panel).panel); }

void Menu::ShowPlayerStatisticsTab() {
    if (_statisticsPanel) _statisticsPanel->OnPlayerStatisticsButtonClicked();
}

void Menu::FillPlaneLvlPanel() {
    if (!_planeLvlPanelScript && _links.planeLvlPanel) {
        _planeLvlPanelScript = _links.planeLvlPanel->GetComponent<PlaneLvlPanel>();
    }
    if (_planeLvlPanelScript) _planeLvlPanelScript->OpenLvlPanel(_experience, _startSpeed, _multiplier, _boost);
}

void Menu::LoadTasksScreen() {
    if (_tasksInMenu) _tasksInMenu->LoadTasks();
}

void Menu::LoadTrialsScreen() {
    if (_trialsInMenu) _trialsInMenu->LoadTrials();
}

void Menu::OnShopButtonCLick() { OpenPanel(Panel::Shop); }
void Menu::OnShopEscapeButtonClick() { ClosePanel(Panel::Shop); }
void Menu::OnTasksButtonCLick() { OpenPanel(Panel::Tasks); }
void Menu::OnTasksEscapeButtonClick() { ClosePanel(Panel::Tasks); }
void Menu::OnTrialsButtonCLick() { OpenPanel(Panel::Trials); }
void Menu::OnTrialsEscapeButtonClick() { ClosePanel(Panel::Trials); }
void Menu::OnStatisticsButtonCLick() { OpenPanel(Panel::Statistics); }
void Menu::OnStatisticsEscapeButtonClick() { ClosePanel(Panel::Statistics); }
void Menu::OnPlayerStatisticsButtonCLick() { OpenPanel(Panel::PlayerStatistics); }
void Menu::OnPlayerStatisticsEscapeButtonClick() { ClosePanel(Panel::PlayerStatistics); }
void Menu::OnAviatecaButtonCLick() { OpenPanel(Panel::Aviateca); }
void Menu::OnAviatecaEscapeButtonClick() { ClosePanel(Panel::Aviateca); }
void Menu::OnSettingsButtonCLick() { OpenPanel(Panel::Settings); }
void Menu::OnSettingsEscapeButtonClick() { ClosePanel(Panel::Settings); }
void Menu::OnChangelogButtonCLick() { OpenPanel(Panel::Changelog); }
void Menu::OnChangelogEscapeButtonClick() { ClosePanel(Panel::Changelog); }
void Menu::OnPlaneLvlButtonClick() { OpenPanel(Panel::PlaneLvl); }
void Menu::OnPlaneLvlEscapeButtonClick() { ClosePanel(Panel::PlaneLvl); }

void Menu::CreateWarningPanel() {
    Show(_links.warningPanel, true);
    SaveGame();
    PlaneOff();
}

void Menu::OnEscapeWarningPanel() {
    Show(_links.warningPanel, false);
    LoadGame();
    PlaneOn();
}

// Settings ---------------------------------------------------------------------------------------

int Menu::NextFrameRate(int current) {
    for (std::size_t i = 0; i < kFrameRates.size(); ++i) {
        if (kFrameRates[i] == current) return kFrameRates[(i + 1) % kFrameRates.size()];
    }
    return current;
}

void Menu::ChangeFrameRate() {
    platform::Application::SetTargetFrameRate(NextFrameRate(platform::Application::targetFrameRate()));
    const int rate = platform::Application::targetFrameRate();
    if (_links.frameRateText) _links.frameRateText->text = std::to_string(rate) + std::string(kFrameRateSuffix);
    PlayerPrefsSafe::SetInt(keys::TargetFrameRate, rate);
}

void Menu::ShowRecording(bool isRecording) {
    if (!_links.changeRecordingStatisticsText) return;
    _links.changeRecordingStatisticsText->text = isRecording ? kRecordingOnText : kRecordingOffText;
    if (GameObject* holder = _links.changeRecordingStatisticsText->gameObject().parent()) {
        if (auto* image = holder->GetComponent<platform::Image>()) {
            image->color = isRecording ? art::Palette::kRecordingOn : art::Palette::kRecordingOff;
        }
    }
}

void Menu::CheckRecordStatistics() { ShowRecording(PlayerPrefsSafe::GetBool(keys::IsRecordingStatistics)); }

void Menu::ChangeRecordStatistics() {
    if (!PlayerPrefsSafe::GetBool(keys::IsRecordingStatistics)) {
        PlayerPrefsSafe::SetBool(keys::IsRecordingStatistics, true);
        ShowRecording(true);
    } else if (PlayerPrefsSafe::GetFloat(keys::TotalGamesPlayer) > 0.0f) {
        PlayerPrefsSafe::SetBool(keys::IsRecordingStatistics, false);
        ShowRecording(false);
    }
    // Before the first recorded flight recording cannot be switched off; the state is saved either way.
    SaveGame();
    SaveOnlineData();
}

void Menu::TransitionInTelegramChannel() {
    if (_links.newsChannelUrl.empty()) {
        Log::Warning("Menu: no news channel address is configured");
        return;
    }
    _urlOpener.Open(_links.newsChannelUrl);
}

}  // namespace propwash
