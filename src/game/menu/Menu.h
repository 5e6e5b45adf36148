#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"
#include "base/UrlOpener.h"
#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "game/account/ConnectionWatch.h"
#include "game/account/MenuConnection.h"
#include "game/hangars/HangarHost.h"
#include "game/menu/MenuPanels.h"
#include "game/menu/MenuSettings.h"
#include "game/menu/PlaneShowcase.h"
#include "game/menu/PlaneTemplate.h"
#include "game/progress/ProgressHost.h"
#include "game/rules/SceneId.h"
#include "game/save/Data.h"
#include "game/save/Wallet.h"
#include "render/Sprite.h"

namespace propwash {

namespace platform {
class GameObject;
class Label;
}  // namespace platform

class Aviateca;
class ContainerLoot;
class HangarsStatistics;
class MenuBackend;
class PlaneLvlPanel;
class PlaneStatistics;
class StatisticsPanel;
class TasksInMenu;
class TrialsInMenu;

// The controller of the menu scene, on the object named "MenuManager": the scene's handlers, the
// selected plane with its values (loaded from and saved to the protected store) and what the menu
// does when the account layer reports on the connection (MenuConnection; ConnectionWatch tells when
// it is lost). Money and owned planes go through the wallet, the panels through
// MenuPanels (opening one saves, closing one reloads), the plane cards and model through
// PlaneShowcase, the settings through MenuSettings. It never sends anything while the player is not
// logged in.
class Menu : public platform::Component, public ProgressHost, public HangarHost, public MenuConnection {
public:
    // The version whose changes the changelog panel describes; it opens once per installation of it.
    static constexpr int kChangelogVersion = 14;
    // The hangar offer whose free openings make up for backend maintenance, and how many.
    static constexpr int kMaintenanceHangar = 3;
    static constexpr int kMaintenanceOpenings = 3;
    static constexpr int kFlagCount = 7;
    // Seconds between the steps of the hide and seek routines, and between reconnect attempts.
    static constexpr float kModelRoutineSeconds = 0.05f;
    static constexpr float kReconnectSeconds = 2.0f;

    // Result codes of Buyplane.
    static constexpr int kBought = static_cast<int>(Wallet::Purchase::Bought);
    static constexpr int kAlreadyOwned = static_cast<int>(Wallet::Purchase::AlreadyOwned);
    static constexpr int kNotEnoughMoney = static_cast<int>(Wallet::Purchase::NotEnoughMoney);

    void Awake() override;
    void Start() override;
    void Update() override;

    // What other components of the menu scene call.
    int PlanesNumber() const override { return static_cast<int>(_links.planesTemplates.size()); }
    // 1 if plane id is owned, else 0 (also for an id the menu does not know).
    int CheckPlane(int id) const override;
    // Null for an id the menu does not know.
    const PlaneTemplate* GetPlaneTemplate(int id) const;
    std::string ReturnNation(int id) const;
    // The flag picture of a nation code, or null for a code outside the nation table.
    platform::SpritePtr CheckNation(std::string_view nation) const;
    // Grants a plane without payment: 1 if newly granted, 0 if already owned. Leaves the money and the
    // selection alone.
    int GetPlane(int id) override;
    // Buys a plane for money and selects it: kBought, kAlreadyOwned or kNotEnoughMoney (tested first).
    int Buyplane(float cost, int id);
    void GetRewardForTasks(float reward) override;
    // Charges a task re-draw: 1 when charged, 0 when the money does not cover it.
    int SendMoneyToReloadTasks(float price) override;
    // The values of plane id that trial targets scale with.
    std::optional<TrialCatalogue::PlaneValues> TrialPlaneValues(int id) const override;
    // Sends the whole saved state while logged in (nothing else: no marker, no watch stamp).
    void SendRecord() override;
    // What the account layer tells the menu (MenuConnection): the connection watch counts from an
    // answer; a save refused for the request rate shows the reconnect panel and retries every 2 s.
    void ServerAnswer() override;
    void StartOnlineLoading() override;
    // A plane card was pressed: selects the plane if it is owned.
    void OnPlaneButtonClick(int id);
    // The account button and the connection watch: saves, logs out and opens the login scene; pressed
    // while logged in («Сменить аккаунт») it also forgets this device's login, otherwise
    // («Подключиться», the watch) the device keeps it.
    void ChangeAccount();
    void OpenNewYearGift();
    void OnNewYearGiftClosed() { PlaneOn(); }  // closed without going to the shop

    void LoadGame();
    void SaveGame();
    // Sends the whole saved state when logged in, else shows the offline marker.
    void SaveOnlineData();
    // The offline marker and the account button's text for the online flag now; sends nothing.
    void ShowOnlineState() override;
    // The cloud record of the saved state now (the ownership array is refreshed from the store).
    Data ReturnClass();
    // Loads plane id's values, experience and level and fills the property panel.
    void ChangePropertyes(int id);

    // Button handlers.
    void OnPlayButtonClick();
    void OnShopButtonCLick();
    void OnShopEscapeButtonClick();
    void OnTasksButtonCLick();
    void OnTasksEscapeButtonClick();
    void OnTrialsButtonCLick();
    void OnTrialsEscapeButtonClick();
    void OnStatisticsButtonCLick();
    void OnStatisticsEscapeButtonClick();
    void OnPlayerStatisticsButtonCLick();
    void OnPlayerStatisticsEscapeButtonClick();
    void OnAviatecaButtonCLick();
    void OnAviatecaEscapeButtonClick();
    void OnSettingsButtonCLick();
    void OnSettingsEscapeButtonClick();
    void OnChangelogButtonCLick();
    void OnChangelogEscapeButtonClick();
    void OnPlaneLvlButtonClick();
    void OnPlaneLvlEscapeButtonClick();
    void CreateWarningPanel();
    void OnEscapeWarningPanel();
    void ChangeFrameRate();
    void CheckRecordStatistics();
    void ChangeRecordStatistics();
    void TransitionInTelegramChannel();

    // Read-outs for the screens and tests.
    float Money() const { return Wallet::Money(); }
    float Record() const { return _record; }
    int IdPlayerPlane() const { return _idPlayerPlane; }
    int PlaneLvl() const { return _planeLvl; }
    float Experience() const { return _experience; }
    float StartSpeed() const { return _startSpeed; }
    float MaxSpeed() const { return _maxSpeed; }
    float Boost() const { return _boost; }
    float PlaneMultiplier() const { return _multiplier; }
    bool IsPlaneDisplayed() const { return _isPlaneDisplayed; }
    // The plane model on show, or null (a model already asked to go counts as gone).
    platform::GameObject* PlaneInMenu() const;
    platform::GameObject* PlaneFrameObject(int id) const;
    bool IsLogged() const override;

    // What the hangars ask of the menu (HangarHost): the backend's date check and record, the plane
    // flags and pictures, and the hangar statistics rows.
    void CheckDate() override;
    void SaveData(std::string_view dataName) override;
    platform::SpritePtr PlaneFlag(int id) const override;
    platform::SpritePtr PlaneImage(int id) override;
    void HangarStatisticsChanged() override;

    // Where the news channel button opens its address (tests and embedders replace the desktop's).
    void SetUrlOpener(platform::UrlOpener opener) { _urlOpener = std::move(opener); }

    // The scene's objects, templates and pictures the menu works with.
    struct Links {
        // By plane id; their count is the number of planes.
        std::vector<PlaneTemplate> planesTemplates;
        // Ownership before anything is stored.
        std::vector<bool> builtInOwnership;
        PlaneShowcase::Links showcase;
        std::array<platform::SpritePtr, kFlagCount> flagsSprites;  // by nation, in the flag table's order
        platform::Ref<platform::GameObject> loadingBg;
        platform::Ref<platform::GameObject> warningPanel;
        platform::Ref<platform::GameObject> offlineGameImg;
        platform::Ref<platform::GameObject> statsButtons;
        platform::Ref<platform::GameObject> onlineLoadingPanel;
        platform::Ref<platform::GameObject> newYearGiftWindow;
        MenuPanels::Links panels;
        platform::Ref<platform::Label> moneyText;
        platform::Ref<platform::Label> leftPropertyesText;
        platform::Ref<platform::Label> rightPropertiesText;
        platform::Ref<platform::Label> logoutButtonText;
        platform::Ref<platform::Label> planeNameText;
        platform::Ref<platform::Label> planeLvlText;
        MenuSettings::Links settings;
        platform::Ref<platform::Label> advicesText;  // rich text
        std::string newsChannelUrl;
    };
    // Before the menu wakes.
    void SetLinks(Links links);

private:
    using Panel = MenuPanels::Panel;
    MenuPanels::Steps PanelSteps();
    void ShowPlayerStatisticsTab();
    void FillPlaneLvlPanel();
    void LoadTasksScreen();
    void LoadTrialsScreen();

    MenuBackend* Backend() const;
    void FindLinks();
    void ShowChangelogOnce();
    void OfferNewYearGift();
    void GrantMaintenanceCompensation();
    void WatchConnection();
    void LeaveForLogin(bool logOutOfDevice);
    void HandleEscape();
    void DisplayPlane();
    bool AnyBlockingPanelShown() const;
    void SpawnPlaneFrames();
    void CreatePlane(int id);
    void DestroyPlane();
    void StartHideRoutine(int counter);
    void StartSeekRoutine(int counter);
    void ReconnectPass();
    void CreateNewYearGiftWindow();
    void ReloadSelection();
    void RefreshCollection();
    void ShowMoney();
    void PlaneOff() { _isPlaneDisplayed = false; }
    void PlaneOn() { _isPlaneDisplayed = true; }
    platform::Label* FrameNameLabel(int id) const { return _showcase.CardName(id); }

    // State.
    Wallet _wallet;  // knows the built-in ownership from the links
    float _record = 0.0f;
    float _startSpeed = 0.0f;
    float _maxSpeed = 0.0f;
    float _controllAbility = 0.0f;
    float _boost = 0.0f;
    float _multiplier = 0.0f;
    float _weight = 0.0f;
    float _power = 0.0f;
    int _idPlayerPlane = 0;
    int _planeLvl = 0;
    float _experience = 0.0f;
    bool _propertiesLoaded = false;  // ChangePropertyes has run for the selected plane
    ConnectionWatch _connectionWatch;
    bool _isPlaneDisplayed = false;

    Links _links;
    MenuSettings _settings;
    MenuPanels _panels;
    PlaneShowcase _showcase;
    platform::UrlOpener _urlOpener;

    // Found when the menu wakes: the backend manager by its tag, the rest on this object.
    platform::Ref<platform::Component> _backendManager;
    platform::Ref<Aviateca> _aviateca;
    platform::Ref<ContainerLoot> _containerLoot;
    platform::Ref<PlaneStatistics> _planeStatistics;
    platform::Ref<StatisticsPanel> _statisticsPanel;
    platform::Ref<HangarsStatistics> _hangarsStatistics;
    platform::Ref<TasksInMenu> _tasksInMenu;
    platform::Ref<TrialsInMenu> _trialsInMenu;
    platform::Ref<PlaneLvlPanel> _planeLvlPanelScript;
};

}  // namespace propwash
