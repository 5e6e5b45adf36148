/*
 * Drives the main menu: it loads the saved selection, shows the chosen plane's model and values,
 * handles purchases and rewards, and leads to the flight or login scene. SetLinks builds the
 * helpers for money, settings, panels and plane cards, Awake loads the saved state, and Start runs
 * the once-per-start offers. After that Update compares the wanted state with the shown one each
 * frame, so panels just set _isPlaneDisplayed and the model follows. PlayerPrefsSafe is the store
 * shared with the rest of the game; SaveGame writes the members there, and SaveOnlineData asks the
 * backend to send a record.
 */
#include "game/menu/Menu.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "base/Clock.h"
#include "base/FloatChars.h"
#include "shared/Log.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "game/art/Palette.h"
#include "game/hangars/Container.h"
#include "game/hangars/ContainerLoot.h"
#include "game/menu/Advices.h"
#include "game/menu/Aviateca.h"
#include "game/account/MenuBackend.h"
#include "game/menu/NewYearGift.h"
#include "game/menu/PlaneLvlPanel.h"
#include "game/progress/TasksInMenu.h"
#include "game/progress/TrialsInMenu.h"
#include "game/rules/FixedDecimal.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/save/CloudRecord.h"
#include "game/save/CloudRecordBuilder.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "game/stats/HangarsStatistics.h"
#include "game/stats/PlaneStatistics.h"
#include "game/stats/StatisticsPanel.h"
#include "prefs/PlayerPrefs.h"
#include "ui/Label.h"

namespace propwash {

using platform::Color;
using platform::GameObject;

namespace {

constexpr std::string_view kConnectText = "Подключиться";
constexpr std::string_view kChangeAccountText = "Сменить аккаунт";
constexpr std::string_view kTipPrefix = "Совет:\n";
// The position matters: CheckNation uses the index found here to pick from flagsSprites, so both
// lists must keep the same order. "RUS" is at index 2 and takes flagsSprites[2].
constexpr std::array<std::string_view, Menu::kFlagCount> kNations{"GER", "USA", "RUS", "BRI", "JAP", "CHE", "ITA"};

// The platform's default float text: the shortest form that reads back the same value ("4.2", "1100").
std::string FloatText(float value) {
    char text[32];
    auto [end, error] = platform::ToChars(text, text + sizeof text, value);
    // A failed conversion leaves no usable text in the buffer, so the label shows "0" instead.
    if (error != std::errc()) return "0";
    return std::string(text, end);
}

// The fixed-point number formats "0.0" and "0.00".
std::string Fixed(float value, int decimals) { return FixedDecimal::Format(value, decimals); }

// A link that is not set counts as hidden, so optional panels need no check by the caller.
bool Shown(const platform::Ref<GameObject>& panel) { return panel && panel->activeSelf(); }

void Show(const platform::Ref<GameObject>& panel, bool shown) {
    if (panel) panel->SetActive(shown);
}

// The colour of the selected plane's title by its rarity word; false for a word outside the five.
bool RarityColor(std::string_view rarity, Color& colour) {
    // The indices follow the order of kTitleByRarity: "legendary" takes colours[3]. On an unknown
    // word colour is left untouched, so the caller must test the result before using it.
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
    // The parameter is moved from here, so the helpers below read _links. They have to exist
    // before Awake, which uses the settings at once and the wallet and cards through LoadGame.
    _links = std::move(links);
    _wallet = Wallet(_links.builtInOwnership);
    _settings = MenuSettings(_links.settings);
    _panels = MenuPanels(_links.panels, PanelSteps());
    _showcase = PlaneShowcase(_links.showcase);
}

void Menu::Awake() {
    _settings.ApplyFrameRate();
    // Must come before LoadGame, which uses the backend for backups and the sibling components for
    // card names and pictures. With the links still null those parts would be skipped without an
    // error.
    FindLinks();
    _isPlaneDisplayed = true;
    LoadGame();
}

void Menu::Start() {
    if (_links.panels.planeLvlPanel) _planeLvlPanelScript = _links.panels.planeLvlPanel->GetComponent<PlaneLvlPanel>();
    // The order counts: the gift offer checks whether the changelog is open, and the compensation
    // is stored before SaveOnlineData so that this start's send comes after it.
    ShowChangelogOnce();
    GrantMaintenanceCompensation();
    SaveOnlineData();
    OfferNewYearGift();
}

void Menu::OfferNewYearGift() {
    // At a start of the menu, once a day, while the winter hangar's free opening waits for a player
    // who can open it; never on top of the changelog of a first start (the next start shows it).
    if (!IsLogged() || !Container::WinterOpeningDue() || _panels.Shown(Panel::Changelog) ||
        NewYearGift::ShownToday())
        return;
    CreateNewYearGiftWindow();
}

void Menu::FindLinks() {
    if (GameObject* manager = GameObject::FindWithTag(MenuBackend::kTag)) {
        // The link is kept as a Component, and Backend() casts it back to MenuBackend on each
        // call. Without a tagged manager it stays null, and the menu runs as logged out.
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
    // Adds to the openings already waiting instead of replacing them: with 2 stored, the result is
    // 2 + kMaintenanceOpenings. Clearing the flag afterwards keeps the next start from adding them
    // again.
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
    if (!_connectionWatch.Lost(platform::Clock::Now(), IsLogged())) return;
    // Cleared before ChangeAccount, so the SaveOnlineData on the way to the login screen finds no
    // login and sends nothing over the lost connection.
    Backend()->SetLogged(false);
    // A hangar opening in the shop selects the newest plane it dropped in the store.
    if (_panels.Shown(Panel::Shop)) ReloadSelection();
    ChangeAccount();
}

// Takes over a selection that other code wrote to the store. Leaving the menu calls SaveGame,
// which writes _idPlayerPlane back and would undo that selection. Ids outside the catalogue are
// ignored, and so is the plane already selected.
void Menu::ReloadSelection() {
    const int selected = PlayerPrefsSafe::GetInt(keys::IdPlayerPlane);
    if (selected >= 0 && selected < PlanesNumber() && selected != _idPlayerPlane) {
        _idPlayerPlane = selected;
        ChangePropertyes(selected);
    }
}

void Menu::HandleEscape() {
    // While the reconnect panel is up, Escape is not passed on to the other panels.
    if (!platform::Input::GetKey(platform::KeyCode::Escape) || Shown(_links.onlineLoadingPanel)) return;
    _panels.Escape();
}

// Brings the model in line with _isPlaneDisplayed. If it is wanted and no panel covers the menu, a
// missing model is created and an inactive one goes to the seek routine; if it is unwanted, it is
// removed now and checked again later by the hide routine.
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

// The online loading panel is not part of this test; StartOnlineLoading and ReconnectPass call
// PlaneOff and PlaneOn for it instead.
bool Menu::AnyBlockingPanelShown() const {
    return _panels.AnyShown() || Shown(_links.loadingBg) || Shown(_links.warningPanel) ||
           Shown(_links.newYearGiftWindow);
}

// Loading and saving ----------------------------------------------------------------------------

void Menu::LoadGame() {
    // The id is checked before it is used as an index into keys::Experience. With 40 planes, a
    // stored 40 falls back to 0.
    _idPlayerPlane = PlayerPrefsSafe::GetInt(keys::IdPlayerPlane);
    if (_idPlayerPlane < 0 || _idPlayerPlane >= PlanesNumber()) {
        // A plane this build does not have (an older or newer catalogue): fall back on the first one.
        _idPlayerPlane = 0;
    }
    _record = PlayerPrefsSafe::GetFloat(keys::Record);
    _experience = PlayerPrefsSafe::GetFloat(keys::Experience[_idPlayerPlane]);
    ShowMoney();
    if (MenuBackend* backend = Backend()) backend->SaveBackups();
    SpawnPlaneFrames();
    _isPlaneDisplayed = true;
    // This hides the buttons for a player without a recorded game. There is no opposite branch, so
    // with games recorded they keep the state they already have.
    if (PlayerPrefsSafe::GetFloat(keys::TotalGamesPlayer) <= 0.0f) Show(_links.statsButtons, false);
}

// Stores the members for the selected plane, then recomputes the level of each plane from its
// stored experience. The members must belong to _idPlayerPlane, since its level and experience are
// written under that id.
void Menu::SaveGame() {
    _wallet.StoreOwnership();
    PlayerPrefsSafe::SetInt(keys::IdPlayerPlane, _idPlayerPlane);
    PlayerPrefsSafe::SetFloat(keys::Record, _record);
    PlayerPrefsSafe::SetFloat(keys::StartSpeed, _startSpeed);
    PlayerPrefsSafe::SetFloat(keys::MaxSpeed, _maxSpeed);
    PlayerPrefsSafe::SetFloat(keys::ControllAbility, _controllAbility);
    PlayerPrefsSafe::SetFloat(keys::Multiplier, _multiplier);
    PlayerPrefsSafe::SetFloat(keys::Weight, _weight);
    PlayerPrefsSafe::SetFloat(keys::Power, _power);
    PlayerPrefsSafe::SetInt(keys::PlaneLvl[_idPlayerPlane], _planeLvl);
    // Has to precede the loop, which reads this value back. Otherwise the selected plane's level
    // would be computed from its old experience and replace the _planeLvl just stored.
    PlayerPrefsSafe::SetFloat(keys::Experience[_idPlayerPlane], _experience);
    // The smaller count keeps i inside planesTemplates even if the wallet lists more planes: 42 in
    // the wallet and 40 templates give 40 passes.
    const int count = std::min(_wallet.PlaneCount(), PlanesNumber());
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

void Menu::SaveOnlineData() {
    // Runs before the login check, so the offline image and the button text are updated even when
    // nothing can be sent.
    ShowOnlineState();
    if (!IsLogged()) return;
    Backend()->SaveData(CloudRecord::kLiveEntry);
    // Gives the watch the time of sending through the same call that ServerAnswer makes.
    _connectionWatch.Answered(platform::Clock::Now());
}

void Menu::ShowOnlineState() {
    const bool logged = IsLogged();
    Show(_links.offlineGameImg, !logged);
    if (_links.logoutButtonText) _links.logoutButtonText->text = logged ? kChangeAccountText : kConnectText;
}

// The builder is given the built-in ownership, the number of hangar kinds and the time, but none
// of the members that SaveGame writes. Without the hangar statistics component the number of kinds
// is 0.
Data Menu::ReturnClass() {
    const int hangarKinds = _hangarsStatistics ? _hangarsStatistics->HangarKinds() : 0;
    return CloudRecordBuilder(_links.builtInOwnership, hangarKinds).Build(platform::Clock::Now());
}

void Menu::ShowMoney() {
    if (_links.moneyText) _links.moneyText->text = FormatNumsHelper::FormatNum(Wallet::Money());
}

// Plane cards and the model ----------------------------------------------------------------------

void Menu::SpawnPlaneFrames() {
    PlaneShowcase::CardFaces faces{.flag = [this](int id) { return CheckNation(ReturnNation(id)); }, .names = {}};
    if (_containerLoot) faces.names = _containerLoot->planesNames;
    _showcase.SpawnCards(PlanesNumber(), faces);
    _showcase.HideCardsNotOwned([this](int id) { return CheckPlane(id) == 1; });
    // Captures a copy of the component link, not this. A missing component gives null pictures,
    // and the cards are still made.
    _showcase.GivePictures([pictures = _planeStatistics](int id) {
        return pictures ? pictures->PlaneImage(id) : nullptr;
    });
}

void Menu::OnPlaneButtonClick(int id) {
    if (CheckPlane(id) == 0) return;
    // Must run before _idPlayerPlane changes, because DestroyPlane passes that id to the showcase
    // along with the request to remove the model.
    DestroyPlane();
    _idPlayerPlane = id;
    CreatePlane(id);
}

// Replaces the model and loads the plane's values. An id without a template or a missing spawn
// point ends it before the model is shown, and then the final SaveGame does not run.
void Menu::CreatePlane(int id) {
    DestroyPlane();
    ChangePropertyes(id);
    if (PlaneInMenu()) DestroyPlane();
    const PlaneTemplate* plane = GetPlaneTemplate(id);
    if (plane == nullptr || !_links.showcase.spawnPoint) return;
    _showcase.ShowModel(plane->model, id);
    SaveGame();
}

void Menu::DestroyPlane() { _showcase.RemoveModel(_idPlayerPlane); }

// Repeats the removal in case a model turns up again after the first one. Counters 0 and 1 may
// each remove a model and counter 2 stops, so there are at most two further removals; the chain
// ends early once no model is found.
void Menu::StartHideRoutine(int counter) {
    StartRoutine(kModelRoutineSeconds, [this, counter](platform::Routine&) {
        if (PlaneInMenu() == nullptr || counter > 1) return;
        DestroyPlane();
        StartHideRoutine(counter + 1);
    });
}

// Recreates the model for counters 0 and 1 and stops at 2, so one chain makes two attempts. Each
// attempt goes through CreatePlane and therefore also saves the game.
void Menu::StartSeekRoutine(int counter) {
    StartRoutine(kModelRoutineSeconds, [this, counter](platform::Routine&) {
        if (counter >= 2) return;
        CreatePlane(_idPlayerPlane);
        StartSeekRoutine(counter + 1);
    });
}

GameObject* Menu::PlaneInMenu() const { return _showcase.Model(); }

GameObject* Menu::PlaneFrameObject(int id) const { return _showcase.Card(id); }

// Loads a plane's values into the members and fills the labels. Callers set _idPlayerPlane to the
// same id first, because the SaveGame below stores _experience under _idPlayerPlane, not under id.
// An unknown id changes nothing.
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
        // Storing the raised value makes this a one-time correction. With 900 experience and 1200
        // flown, 1200 is saved, and the next call finds 1200 < 1200 false and takes the other
        // branch.
        SaveGame();
        SaveOnlineData();
    } else {
        _planeLvl = FormatNumsHelper::CheckLvl(_experience, _startSpeed, _multiplier, _boost);
    }

    Color colour;
    // A rarity word that RarityColor does not know leaves the title in the colour of the plane
    // shown before.
    if (_links.planeNameText && RarityColor(record.rarity, colour)) _links.planeNameText->color = colour;
    if (_links.planeLvlText) _links.planeLvlText->text = std::to_string(_planeLvl) + " lvl";
    if (_links.planeNameText) {
        // The name is copied from a label found by id, not from the plane record, so the title is
        // empty when there is no such label.
        const platform::Label* name = FrameNameLabel(id);
        _links.planeNameText->text = name ? name->text : std::string();
    }
    if (_links.leftPropertyesText) {
        // Power is labelled in kilonewtons for a plane with isReactive set and in horsepower for
        // the others.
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

int Menu::CheckPlane(int id) const { return _wallet.Owns(id) ? 1 : 0; }

// Returns null outside 0 .. PlanesNumber() - 1, and callers must test for it. The pointer leads
// into _links.planesTemplates, so it must not be kept across a SetLinks call.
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
    // Unknown nations get no flag. This includes ids without a template, for which ReturnNation
    // gives an empty text.
    return nullptr;
}

// Grants a plane without payment. Unlike Buyplane it leaves the selected plane as it is and does
// not call SaveGame.
int Menu::GetPlane(int id) {
    if (!_wallet.Grant(id)) return kAlreadyOwned;
    _showcase.ShowCard(id);
    SaveOnlineData();
    RefreshCollection();
    return kBought;
}

int Menu::Buyplane(float cost, int id) {
    const Wallet::Purchase purchase = _wallet.Buy(cost, id);
    // A refusal is passed on as the number of the Purchase value, before the card, the selection
    // or the saves are touched.
    if (purchase != Wallet::Purchase::Bought) return static_cast<int>(purchase);
    _showcase.ShowCard(id);
    // Set before ChangePropertyes, which may save and would otherwise store the new plane's
    // experience under the old id.
    _idPlayerPlane = id;
    ChangePropertyes(id);
    SaveGame();
    SaveOnlineData();
    RefreshCollection();
    ShowMoney();
    return kBought;
}

// Counts the reward twice on purpose, as a lifetime total and as money to spend: a reward of 200
// raises a total of 500 to 700 and adds 200 to the wallet. Neither SaveGame nor SaveOnlineData is
// called here.
void Menu::GetRewardForTasks(float reward) {
    PlayerPrefsSafe::SetFloat(keys::TasksTotalMoney, PlayerPrefsSafe::GetFloat(keys::TasksTotalMoney) + reward);
    Wallet::Add(reward);
    ShowMoney();
}

int Menu::SendMoneyToReloadTasks(float price) {
    SaveOnlineData();
    if (!Wallet::Spend(price)) return 0;
    // Also refreshes the money label, since SaveGame ends with ShowMoney. A refused payment
    // returns 0 above and skips this.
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

// Sends the live entry like SaveOnlineData, but neither updates the online display nor reports a
// time to the connection watch.
void Menu::SendRecord() {
    if (IsLogged()) Backend()->SaveData(CloudRecord::kLiveEntry);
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

void Menu::ServerAnswer() { _connectionWatch.Answered(platform::Clock::Now()); }

void Menu::ChangeAccount() {
    // Only «Сменить аккаунт», pressed while logged in, logs this device out; «Подключиться» and the
    // connection watch (which clears the online flag first) keep its login.
    LeaveForLogin(/*logOutOfDevice=*/IsLogged());
}

void Menu::LeaveForLogin(bool logOutOfDevice) {
    // Both saves come before the logout, because SaveOnlineData sends nothing once the player is
    // logged out. The scene change comes last.
    SaveGame();
    SaveOnlineData();
    // The next login decides: into another account this local save is not offered as newer than
    // the cloud's; back into this one, its offline play is kept.
    PlayerPrefsSafe::SetBool(keys::AccountChangePending, true);
    if (MenuBackend* backend = Backend()) {
        if (logOutOfDevice) {
            backend->LogOutOfDevice();
        } else {
            backend->Logout();
        }
    }
    platform::SceneManager::LoadScene(SceneIndex(SceneId::Login));
}

void Menu::StartOnlineLoading() {
    // The check for an open panel also keeps a second press from starting another chain of
    // reconnect passes beside the running one.
    if (IsLogged() || Shown(_links.onlineLoadingPanel)) return;
    Show(_links.onlineLoadingPanel, true);
    PlaneOff();
    ReconnectPass();
}

// Repeats itself every kReconnectSeconds while the player is logged out and the panel is open. A
// login closes the panel and brings the plane back; if the panel is hidden while still logged out,
// neither branch applies and the chain ends.
void Menu::ReconnectPass() {
    StartHideRoutine(0);
    if (!IsLogged() && Shown(_links.onlineLoadingPanel)) {
        StartRoutine(kReconnectSeconds, [this](platform::Routine&) {
            PlaneOff();
            // Calls the backend directly, since this class's own SaveData and SendRecord do
            // nothing while logged out, which is the state here.
            if (MenuBackend* backend = Backend()) backend->SaveData(CloudRecord::kLiveEntry);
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

void Menu::CreateNewYearGiftWindow() {
    PlaneOff();
    Show(_links.newYearGiftWindow, true);
}

// Panels -----------------------------------------------------------------------------------------

void Menu::OnPlayButtonClick() {
    PlaneOff();
    // The loading background counts as a blocking panel, so DisplayPlane does not create a new
    // model while the flight scene opens.
    Show(_links.loadingBg, true);
    if (_links.advicesText) _links.advicesText->text = std::string(kTipPrefix) + std::string(Advices::GetAdvice());
    // Play pressed before the first model was shown: the flight still needs the plane's values.
    if (!_propertiesLoaded) ChangePropertyes(_idPlayerPlane);
    SaveGame();
    SaveOnlineData();
    platform::SceneManager::LoadScene(SceneIndex(SceneId::Flight));
}

// Supplies the actions MenuPanels runs around opening and closing. The functions capture this, so
// the Menu must stay at its address for as long as _panels uses them.
MenuPanels::Steps Menu::PanelSteps() {
    MenuPanels::Steps steps{
        .isLogged = [this] { return IsLogged(); },
        .refuse = [this] { CreateWarningPanel(); },
        .save = [this] { SaveGame(); },
        .load = [this] { LoadGame(); },
        .send = [this] { SaveOnlineData(); },
        .showPlane = [this](bool shown) { _isPlaneDisplayed = shown; },
        .onShown = {},
    };
    // Captures steps by reference and is used just within this function. The stored functions
    // capture this and the method pointer by value, so they stay valid after the return. Panels
    // not registered below keep an empty entry.
    const auto onShown = [this, &steps](Panel panel, void (Menu::*step)()) {
        steps.onShown[static_cast<std::size_t>(panel)] = [this, step] { (this->*step)(); };
    };
    onShown(Panel::Tasks, &Menu::LoadTasksScreen);
    onShown(Panel::Trials, &Menu::LoadTrialsScreen);
    onShown(Panel::Statistics, &Menu::ShowPlayerStatisticsTab);
    onShown(Panel::Settings, &Menu::CheckRecordStatistics);
    onShown(Panel::PlaneLvl, &Menu::FillPlaneLvlPanel);
    return steps;
}

void Menu::ShowPlayerStatisticsTab() {
    if (_statisticsPanel) _statisticsPanel->OnPlayerStatisticsButtonClicked();
}

void Menu::FillPlaneLvlPanel() {
    // Looks the script up again if Start has not stored one. The values passed on are those of the
    // last ChangePropertyes call.
    if (!_planeLvlPanelScript && _links.panels.planeLvlPanel) {
        _planeLvlPanelScript = _links.panels.planeLvlPanel->GetComponent<PlaneLvlPanel>();
    }
    if (_planeLvlPanelScript) _planeLvlPanelScript->OpenLvlPanel(_experience, _startSpeed, _multiplier, _boost);
}

void Menu::LoadTasksScreen() {
    if (_tasksInMenu) _tasksInMenu->LoadTasks();
}

void Menu::LoadTrialsScreen() {
    if (_trialsInMenu) _trialsInMenu->LoadTrials();
}

// These button handlers hold no logic of their own. What happens on opening or closing is decided
// in MenuPanels with the actions from PanelSteps, so a step for one panel belongs there.
void Menu::OnShopButtonCLick() { _panels.Open(Panel::Shop); }
void Menu::OnShopEscapeButtonClick() { _panels.Close(Panel::Shop); }
void Menu::OnTasksButtonCLick() { _panels.Open(Panel::Tasks); }
void Menu::OnTasksEscapeButtonClick() { _panels.Close(Panel::Tasks); }
void Menu::OnTrialsButtonCLick() { _panels.Open(Panel::Trials); }
void Menu::OnTrialsEscapeButtonClick() { _panels.Close(Panel::Trials); }
void Menu::OnStatisticsButtonCLick() { _panels.Open(Panel::Statistics); }
void Menu::OnStatisticsEscapeButtonClick() { _panels.Close(Panel::Statistics); }
void Menu::OnPlayerStatisticsButtonCLick() { _panels.Open(Panel::PlayerStatistics); }
void Menu::OnPlayerStatisticsEscapeButtonClick() { _panels.Close(Panel::PlayerStatistics); }
void Menu::OnAviatecaButtonCLick() { _panels.Open(Panel::Aviateca); }
void Menu::OnAviatecaEscapeButtonClick() { _panels.Close(Panel::Aviateca); }
void Menu::OnSettingsButtonCLick() { _panels.Open(Panel::Settings); }
void Menu::OnSettingsEscapeButtonClick() { _panels.Close(Panel::Settings); }
void Menu::OnChangelogButtonCLick() { _panels.Open(Panel::Changelog); }
void Menu::OnChangelogEscapeButtonClick() { _panels.Close(Panel::Changelog); }
void Menu::OnPlaneLvlButtonClick() { _panels.Open(Panel::PlaneLvl); }
void Menu::OnPlaneLvlEscapeButtonClick() { _panels.Close(Panel::PlaneLvl); }

void Menu::CreateWarningPanel() {
    Show(_links.warningPanel, true);
    // Needed because closing the warning calls LoadGame, which reads the selected plane, record
    // and experience back from the store. Unsaved changes to them would be lost.
    SaveGame();
    PlaneOff();
}

void Menu::OnEscapeWarningPanel() {
    Show(_links.warningPanel, false);
    LoadGame();
    PlaneOn();
}

// Settings ---------------------------------------------------------------------------------------

void Menu::ChangeFrameRate() { _settings.ChangeFrameRate(); }

// Registered in PanelSteps as the action for the settings panel being shown.
void Menu::CheckRecordStatistics() { _settings.ShowRecordingState(); }

void Menu::ChangeRecordStatistics() {
    _settings.ChangeRecordStatistics();
    // Saved whether or not the switch moved.
    SaveGame();
    SaveOnlineData();
}

void Menu::TransitionInTelegramChannel() {
    // Without a configured address the button just logs a warning, and nothing is opened.
    if (_links.newsChannelUrl.empty()) {
        Log::Warning("Menu: no news channel address is configured");
        return;
    }
    _urlOpener.Open(_links.newsChannelUrl);
}

}  // namespace propwash
