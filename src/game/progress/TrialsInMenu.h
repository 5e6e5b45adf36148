#pragma once

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "game/progress/ProgressScreen.h"
#include "game/progress/TrialCatalogue.h"

namespace propwash {

namespace platform {
class GameObject;
class Label;
}  // namespace platform

class ContainerLoot;

// The trials screen of the menu scene, on the object named "MenuManager" beside the menu: four day
// trials renewed every local day and five general trials renewed when the calendar month changes,
// each naming one of the player's planes, with targets from that plane's values (and the month's
// length); completed trials pay coupons once. The general renewal also sets the month's coupon
// balance. Offered only to players with seven planes or more (the entry is hidden otherwise), and
// only while logged in.
class TrialsInMenu : public ProgressScreen {
public:
    static constexpr float kDayTime = 86400.0f;  // seconds
    // The fewest planes with which the trials are offered: the renewals need distinct planes.
    static constexpr int kPlanesForTrials = 7;
    // The coupon balance each new month starts with.
    static constexpr int kMonthlyCoupons = 140;

    static constexpr std::string_view kDayCountdownPrefix = "До обновления ";
    static constexpr std::string_view kGeneralCountdownPrefix = "До конца ";
    static constexpr std::string_view kCouponsText = " купонов";
    static constexpr std::string_view kDayQuestion =
        "Вы хотите обновить ежедневные испытания? Таймер обновления испытаний не сбросится.";

    // True while the day trials are shown, false while the general trials are.
    bool isDayTrials = true;

    void Start() override;

    // Loads both sets onto the screen (the menu calls it when the screen opens). When the screen's
    // start was skipped because the player was not logged in then, it runs now.
    void LoadTrials();
    void OnDayTrialsButtonClicked();
    void OnGeneralTrialsButtonClicked();
    // The free early renewal of the day trials: its panel, its cancel and its confirmation.
    void CreateReloadTrialsBg();
    void EscapeReloadingBg();
    void OnReloadTasksButtonClicked();

    // Seconds to the end of the current calendar month (local time).
    static float TimeToTheEndOfTrial();

    int Coupons() const { return _coupons; }
    int TrialId() const { return _trialId; }
    const std::vector<int>& PlayerPlanes() const { return _playerPlanes; }
    const std::array<int, TrialCatalogue::kDaySlots>& CurrentDayTrials() const { return _currentDayTrials; }
    const std::array<int, TrialCatalogue::kGeneralSlots>& CurrentGeneralTrials() const { return _currentGeneralTrials; }
    bool HasStarted() const { return _started; }

    // The scene's widgets the screen fills.
    struct Links {
        platform::Ref<platform::Label> timeToUpdateText;  // the countdown
        platform::Ref<platform::Label> couponsText;       // the coupon balance
        // A row: labels 0 description, 1 progress, 2 reward, then the progress bar.
        platform::Prefab trialsTemplate;
        platform::Ref<platform::GameObject> trialsPanelButton;  // the menu's entry to the screen
        platform::Ref<platform::GameObject> dayParent;
        platform::Ref<platform::GameObject> generalParent;
        platform::Ref<platform::GameObject> dayTasksButton;  // the tabs
        platform::Ref<platform::GameObject> generalTasksButton;
        platform::Ref<platform::GameObject> scrollViewDay;
        platform::Ref<platform::GameObject> scrollViewGeneral;
        platform::Ref<platform::GameObject> reloadTasksButton;  // opens the renewal panel
        platform::Ref<platform::GameObject> reloadTrialsBg;     // the renewal panel
        platform::Ref<platform::Label> reloadQuestionText;
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    struct TrialSet;
    static const TrialSet& DaySet();
    static const TrialSet& GeneralSet();

    bool RunStart();
    void FindLinks();
    void CollectPlayerPlanes();
    void CheckTrials();
    void ShowReloadButton();
    bool DayRenewalAllowed() const;
    float DayRemaining() const;
    void LoadSet(const TrialSet& set);
    // A stored plane id outside the catalogue.
    bool HoldsUnknownPlane(const TrialSet& set) const;
    static int SetReward(const TrialSet& set);
    void ReloadDayTrials();
    void ReloadGeneralTrials();
    void DrawSet(const TrialSet& set, int reward);
    std::vector<int> RandomPlane(int slots) const;
    void CreateTrials(int id, float task, float completed, platform::GameObject* parent, float reward, int planeId);
    void CheckCompletedTrial(int taskId, float task, float completed, float reward, bool isdayReward);
    void SelectTab(bool day);
    void ShowCoupons();
    platform::GameObject* Parent(const TrialSet& set) const;
    int* Current(const TrialSet& set);

    Links _links;
    platform::Ref<ContainerLoot> _containerLoot;
    bool _started = false;
    int _trialId = 0;
    int _coupons = 0;
    std::vector<int> _playerPlanes;
    std::array<int, TrialCatalogue::kDaySlots> _currentDayTrials{};
    std::array<int, TrialCatalogue::kGeneralSlots> _currentGeneralTrials{};
};

}  // namespace propwash
