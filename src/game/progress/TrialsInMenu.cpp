/*
 * Keeps a day set and a general set of trials in the stored preferences and draws one row per
 * slot. DaySet and GeneralSet say where each set's values live, so loading, drawing and paying
 * share one path. RunStart must succeed first: it loads each stored set or draws a new one, then
 * starts a repeated check that renews the open tab's set when its time is up. DrawSet writes new
 * trials to the store; LoadSet reads them back and pays the completed ones, with a stored flag
 * against paying twice. The stored coupon balance is the one that counts, and _coupons is the copy
 * shown.
 */
#include "game/progress/TrialsInMenu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Clock.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "game/hangars/ContainerLoot.h"
#include "game/progress/ProgressHost.h"
#include "game/progress/ProgressRow.h"
#include "game/progress/TasksTranslater.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "ui/Label.h"

namespace propwash {

using platform::GameObject;

// The keys and slots that tell the day trials from the general ones.
struct TrialsInMenu::TrialSet {
    bool isDay;
    // Must match the length of the array Current returns for this set, because LoadSet writes one
    // kind per slot into it.
    int slots;
    IndexedKey<ProtectedInt> kindKey;
    IndexedKey<ProtectedFloat> targetKey, rewardKey, progressKey;
    // True once the slot's coupons are paid; DrawSet puts it back to false for the next trial.
    IndexedKey<PlainBool> paidKey;
    IndexedKey<ProtectedInt> planeKey;
    // A pointer to member, so one constant table serves any instance: Parent applies it to that
    // instance's _links.
    platform::Ref<GameObject> Links::*parent;
};

namespace {

// Coupons are whole: a reward's fraction (and a value no balance can hold) is dropped.
int WholeCoupons(float reward) {
    // The negated comparison also sends NaN to 0, and the upper bound keeps the cast within the
    // range of int. A reward of 20.7 pays 20.
    if (!(reward > 0.0f) || reward > 1.0e9f) return 0;
    return static_cast<int>(std::trunc(reward));
}

}  // namespace

const TrialsInMenu::TrialSet& TrialsInMenu::DaySet() {
    // Filled by position, so the order must follow TrialSet's fields. The target, reward and
    // progress keys share one type: swapping two of them would still compile and would mix up the
    // stored values.
    static constexpr TrialSet set{true,
                                  TrialCatalogue::kDaySlots,
                                  keys::DayTrialId,
                                  keys::DayTrial,
                                  keys::DayTrialReward,
                                  keys::CompletedDayTrial,
                                  keys::IsDayTrialCompleted,
                                  keys::DayTrialPlaneId,
                                  &Links::dayParent};
    return set;
}

const TrialsInMenu::TrialSet& TrialsInMenu::GeneralSet() {
    static constexpr TrialSet set{false,
                                  TrialCatalogue::kGeneralSlots,
                                  keys::GeneralTrialId,
                                  keys::GeneralTrialTask,
                                  keys::GeneralTrialReward,
                                  keys::CompletedGeneralTrial,
                                  keys::IsGeneralTrialCompleted,
                                  keys::GeneralTrialPlaneId,
                                  &Links::generalParent};
    return set;
}

// Start and loading -------------------------------------------------------------------------------

void TrialsInMenu::Start() { RunStart(); }

// Returns true when the screen is ready, at once if it started before. With too few planes or no
// login it returns false and leaves _started unset, so the next LoadTrials tries the whole start
// again.
bool TrialsInMenu::RunStart() {
    if (_started) return true;
    FindLinks();
    CollectPlayerPlanes();
    // Hidden whether or not the player is logged in: the renewals could not fill the sets.
    const bool enoughPlanes = static_cast<int>(_playerPlanes.size()) >= kPlanesForTrials;
    Show(_links.trialsPanelButton, enoughPlanes);
    if (!enoughPlanes || !IsLogged()) return false;
    _started = true;
    _coupons = PlayerPrefsSafe::GetInt(keys::TrialCoupons);
    _trialId = PlayerPrefsSafe::GetInt(keys::TrialId);
    SelectTab(true);
    // The key is tested first, so the stored date is parsed only when there is one; a player
    // without it gets a new day set.
    const bool dayOver = !PlayerPrefsSafe::HasKey(keys::LastDayTrials) || DayRemaining() < 0.0f;
    if (dayOver) {
        ReloadDayTrials();
    } else {
        LoadSet(DaySet());
    }
    // _trialId is the calendar month the general set was drawn for, so a set drawn in March (3) is
    // loaded in March and replaced in April (4).
    if (_trialId == platform::Clock::Now().Month()) {
        LoadSet(GeneralSet());
    } else {
        ReloadGeneralTrials();
    }
    // Started after both sets are in place, so the check finds the day's stamp and _trialId
    // already settled and does not renew a set that is about to be loaded.
    StartChecks([this] { CheckTrials(); });
    SelectTab(false);
    SelectTab(true);
    ShowCoupons();
    SendRecord();
    return true;
}

void TrialsInMenu::FindLinks() {
    FindHost();
    if (!_containerLoot) _containerLoot = GetComponent<ContainerLoot>();
}

void TrialsInMenu::CollectPlayerPlanes() {
    // RunStart can reach this more than once before it succeeds. Without the clearing, ids would
    // pile up, and duplicates would count towards the seven planes needed.
    _playerPlanes.clear();
    const ProgressHost* host = Host();
    if (host == nullptr) return;
    for (int id = 0; id < host->PlanesNumber(); ++id) {
        if (host->CheckPlane(id) == 1) _playerPlanes.push_back(id);
    }
}

void TrialsInMenu::LoadTrials() {
    if (!RunStart()) return;
    Show(_links.reloadTrialsBg, false);  // a question left open when the screen was closed
    // The shop and the coupon hangars spend and win coupons too.
    _coupons = PlayerPrefsSafe::GetInt(keys::TrialCoupons);
    LoadSet(DaySet());
    LoadSet(GeneralSet());
    // Brings the countdown, button and balance up to date at once instead of at the next periodic
    // check.
    CheckTrials();
}

// Rebuilds a set's rows from the store. It may run on every opening of the screen, so the old rows
// are cleared first and payment rests on the stored flag, not on how often a trial is loaded.
void TrialsInMenu::LoadSet(const TrialSet& set) {
    ProgressRow::ClearRows(Parent(set));
    if (HoldsUnknownPlane(set)) {
        // A record or store from a larger catalogue: the set is drawn anew, its timers and the
        // month's balance untouched.
        DrawSet(set, SetReward(set));
        // DrawSet has already created the rows; going on to the loop would add each of them a
        // second time.
        return;
    }
    for (int slot = 0; slot < set.slots; ++slot) {
        const int kind = PlayerPrefsSafe::GetInt(set.kindKey[slot]);
        const float target = PlayerPrefsSafe::GetFloat(set.targetKey[slot]);
        const float reward = PlayerPrefsSafe::GetFloat(set.rewardKey[slot]);
        const float progress = PlayerPrefsSafe::GetFloat(set.progressKey[slot]);
        const int plane = PlayerPrefsSafe::GetInt(set.planeKey[slot]);
        Current(set)[slot] = kind;
        CreateTrials(kind, target, progress, Parent(set), reward, plane);
        // The slot, not the kind, is passed as the task id, because the paid flags are kept per
        // slot.
        CheckCompletedTrial(slot, target, progress, reward, set.isDay);
    }
}

// Tests only that the stored ids lie between 0 and PlanesNumber() - 1, not that the player owns
// the planes. Without a host nothing can be judged, so the stored set is kept.
bool TrialsInMenu::HoldsUnknownPlane(const TrialSet& set) const {
    const ProgressHost* host = Host();
    if (!host) return false;
    for (int slot = 0; slot < set.slots; ++slot) {
        const int plane = PlayerPrefsSafe::GetInt(set.planeKey[slot]);
        if (plane < 0 || plane >= host->PlanesNumber()) return true;
    }
    return false;
}

// One amount for the whole set, which DrawSet stores for each slot. The general amount depends on
// the number of days in the current month.
int TrialsInMenu::SetReward(const TrialSet& set) {
    if (set.isDay) return static_cast<int>(TrialCatalogue::kDayReward);
    return TrialCatalogue::GeneralReward(FormatNumsHelper::DaysInMonth(platform::Clock::Now()));
}

// Renewals ----------------------------------------------------------------------------------------

void TrialsInMenu::ReloadDayTrials() {
    ProgressRow::ClearRows(Parent(DaySet()));
    DrawSet(DaySet(), SetReward(DaySet()));
    PlayerPrefsSafe::SetBool(keys::IsDayTrialsReloaded, false);
    // Stamps today's midnight rather than the present moment, so the set ends at the next midnight
    // whenever it was drawn. Drawn at 15:00, it has 86400 - 54000 = 32400 seconds left, or 9
    // hours. An early renewal on the same day writes the same stamp and leaves the countdown as it
    // was.
    const DateTime midnight = FormatNumsHelper::ChangeTime(platform::Clock::Now(), 0, 0, 0, 0, 0);
    PlayerPrefsSafe::SetDate(keys::LastDayTrials, midnight.ToText());
}

void TrialsInMenu::ReloadGeneralTrials() {
    ProgressRow::ClearRows(Parent(GeneralSet()));
    const DateTime now = platform::Clock::Now();
    // Both the field and the store take the new month. With the old one left in the field, the
    // next check on the general tab would renew again and reset the balance; left in the store,
    // the next start would.
    _trialId = now.Month();
    PlayerPrefsSafe::SetInt(keys::TrialId, _trialId);
    // A new month's balance, whatever the old month left.
    _coupons = kMonthlyCoupons;
    PlayerPrefsSafe::SetInt(keys::TrialCoupons, _coupons);
    DrawSet(GeneralSet(), SetReward(GeneralSet()));
    ShowCoupons();
}

// Draws a new trial for each slot, adds its row and overwrites all the stored values of that slot.
// It doesn't remove old rows, so callers clear the parent first. Planes are kept distinct by
// RandomPlane, while kinds are not compared with each other here.
void TrialsInMenu::DrawSet(const TrialSet& set, int reward) {
    std::vector<int> kinds;
    for (int slot = 0; slot < set.slots; ++slot) kinds.push_back(TrialCatalogue::RandomKind());
    const std::vector<int> planes = RandomPlane(set.slots);
    const int days = FormatNumsHelper::DaysInMonth(platform::Clock::Now());
    const ProgressHost* host = Host();
    for (int slot = 0; slot < set.slots; ++slot) {
        const int kind = kinds[static_cast<std::size_t>(slot)];
        const int plane = planes[static_cast<std::size_t>(slot)];
        // Without a host, or without values for this plane, the target is drawn from a default
        // PlaneValues.
        const auto values = host ? host->TrialPlaneValues(plane) : std::nullopt;
        const float target = TrialCatalogue::DrawTarget(kind, set.isDay, values.value_or(TrialCatalogue::PlaneValues{}), days);
        const float rewardValue = static_cast<float>(reward);
        CreateTrials(kind, target, 0.0f, Parent(set), rewardValue, plane);
        PlayerPrefsSafe::SetInt(set.kindKey[slot], kind);
        PlayerPrefsSafe::SetFloat(set.targetKey[slot], target);
        PlayerPrefsSafe::SetFloat(set.rewardKey[slot], rewardValue);
        PlayerPrefsSafe::SetInt(set.planeKey[slot], plane);
        PlayerPrefsSafe::SetFloat(set.progressKey[slot], 0.0f);
        // Left true from the previous trial, this flag would make CheckCompletedTrial return
        // before paying the new one.
        PlayerPrefsSafe::SetBool(set.paidKey[slot], false);
    }
}

// Draws again while the plane is already in the list, so five slots and seven owned planes give
// five different ids. The size test ends the search when nothing new is left: with three planes,
// slots four and five take whatever comes, where the loop would otherwise never finish.
std::vector<int> TrialsInMenu::RandomPlane(int slots) const {
    std::vector<int> drawn;
    // An empty list has nothing to draw from, so every slot gets id 0 and the caller still
    // receives one entry per slot.
    if (_playerPlanes.empty()) return std::vector<int>(static_cast<std::size_t>(slots), 0);
    const int owned = static_cast<int>(_playerPlanes.size());
    for (int slot = 0; slot < slots; ++slot) {
        int plane = 0;
        bool repeats = false;
        do {
            plane = _playerPlanes[static_cast<std::size_t>(platform::Random::Range(0, owned))];
            repeats = std::find(drawn.begin(), drawn.end(), plane) != drawn.end();
            // With fewer planes than slots (never offered so) the last slots may repeat.
        } while (repeats && static_cast<int>(drawn.size()) < owned);
        drawn.push_back(plane);
    }
    return drawn;
}

// Rows and payouts --------------------------------------------------------------------------------

void TrialsInMenu::CreateTrials(int id, float task, float completed, GameObject* parent, float reward, int planeId) {
    // Only the row is skipped here; DrawSet still stores its values and LoadSet still pays a
    // completed trial.
    if (parent == nullptr || _links.trialsTemplate.IsEmpty()) return;
    GameObject* row = Instantiate(_links.trialsTemplate, parent);
    std::string planeName;
    // An id without a name, or no ContainerLoot, leaves the name empty and the row is still made.
    if (_containerLoot && planeId >= 0 && planeId < static_cast<int>(_containerLoot->planesNames.size())) {
        planeName = _containerLoot->planesNames[static_cast<std::size_t>(planeId)];
    }
    ProgressRow::Fill(*row, task, completed, TasksTranslater::DecodeTrials(id, task, planeName),
                      ProgressRow::WholeText(reward) + std::string(kCouponsText));
}

// Pays a completed trial once. taskId is the slot within the set that isdayReward selects, and
// must be below that set's slot count.
void TrialsInMenu::CheckCompletedTrial(int taskId, float task, float completed, float reward, bool isdayReward) {
    if (!ProgressRow::IsComplete(task, completed)) return;
    const TrialSet& set = isdayReward ? DaySet() : GeneralSet();
    const PlainBool paidKey = set.paidKey[taskId];
    if (PlayerPrefsSafe::GetBool(paidKey)) return;
    PlayerPrefsSafe::SetBool(paidKey, true);
    // Adds to the stored balance, not to _coupons, which may be out of date. If the screen holds
    // 140 but 40 were spent elsewhere, a reward of 20 gives 120, not 160.
    _coupons = PlayerPrefsSafe::GetInt(keys::TrialCoupons) + WholeCoupons(reward);
    PlayerPrefsSafe::SetInt(keys::TrialCoupons, _coupons);
    ShowCoupons();
    SendRecord();
}

// The periodic check ------------------------------------------------------------------------------

float TrialsInMenu::DayRemaining() const {
    const DateTime start = DateTime::ParseText(PlayerPrefsSafe::GetDate(keys::LastDayTrials));
    // Turns negative once the stamped day is over: at 01:00 on the following day it is 86400 -
    // 90000 = -3600.
    return kDayTime - static_cast<float>(platform::Clock::Now().SecondsSince(start));
}

float TrialsInMenu::TimeToTheEndOfTrial() {
    const DateTime now = platform::Clock::Now();
    const DateTime firstDay(now.Year(), now.Month(), 1);
    // Computed in double and narrowed only at the end. At midnight on the 10th of a 30-day month,
    // 2592000 - 777600 leaves 1814400 seconds, or 21 days.
    const double monthSeconds = FormatNumsHelper::DaysInMonth(now) * static_cast<double>(kDayTime);
    return static_cast<float>(monthSeconds - now.SecondsSince(firstDay));
}

// Handles only the open tab's set. The other one is renewed after a switch, since both tab
// handlers call this straight after SelectTab.
void TrialsInMenu::CheckTrials() {
    if (!IsLogged()) return;
    std::string countdown;
    if (isDayTrials) {
        if (DayRemaining() <= 0.0f) {
            ReloadDayTrials();
            PlayerPrefsSafe::SetBool(keys::IsDayTrialsReloaded, false);
        }
        // The remaining time is read again because a renewal just above has moved the stamp to
        // today's midnight.
        countdown = std::string(kDayCountdownPrefix) + FormatNumsHelper::FormatTime(DayRemaining());
    } else {
        if (_trialId != platform::Clock::Now().Month()) ReloadGeneralTrials();
        countdown = std::string(kGeneralCountdownPrefix) + FormatNumsHelper::FormatTime(TimeToTheEndOfTrial());
    }
    if (_links.timeToUpdateText) _links.timeToUpdateText->text = countdown;
    ShowReloadButton();
    ShowCoupons();
}

// Refuses after one early renewal in the day or once any day trial has paid. DrawSet clears the
// paid flags, so a renewal after a payout would let the same day's rewards be earned again.
bool TrialsInMenu::DayRenewalAllowed() const {
    if (PlayerPrefsSafe::GetBool(keys::IsDayTrialsReloaded)) return false;
    for (int slot = 0; slot < TrialCatalogue::kDaySlots; ++slot) {
        if (PlayerPrefsSafe::GetBool(keys::IsDayTrialCompleted[slot])) return false;
    }
    return true;
}

void TrialsInMenu::ShowReloadButton() { Show(_links.reloadTasksButton, isDayTrials && DayRenewalAllowed()); }

void TrialsInMenu::ShowCoupons() {
    if (_links.couponsText) _links.couponsText->text = std::to_string(_coupons);
}

// The free early renewal --------------------------------------------------------------------------

void TrialsInMenu::CreateReloadTrialsBg() {
    if (!_links.reloadTrialsBg) return;
    if (_links.reloadQuestionText) _links.reloadQuestionText->text = kDayQuestion;
    Show(_links.reloadTrialsBg, true);
}

void TrialsInMenu::EscapeReloadingBg() { Show(_links.reloadTrialsBg, false); }

void TrialsInMenu::OnReloadTasksButtonClicked() {
    // The same limits as the renewal button's, checked again: the button shows them only every 0.1 s.
    if (isDayTrials && IsLogged() && DayRenewalAllowed()) {
        ReloadDayTrials();
        // Must follow ReloadDayTrials, which sets this flag to false; set before it, the mark
        // would be lost and the button offered again.
        PlayerPrefsSafe::SetBool(keys::IsDayTrialsReloaded, true);
        SendRecord();
        ShowReloadButton();
    }
    // The panel closes even when the renewal was refused.
    Show(_links.reloadTrialsBg, false);
}

// Tabs --------------------------------------------------------------------------------------------

void TrialsInMenu::OnDayTrialsButtonClicked() {
    SelectTab(true);
    CheckTrials();
}

void TrialsInMenu::OnGeneralTrialsButtonClicked() {
    SelectTab(false);
    CheckTrials();
}

// Also sets isDayTrials, which CheckTrials reads to choose the set and the countdown, so a tab
// handler has to call this first.
void TrialsInMenu::SelectTab(bool day) {
    SwitchTabs(_links.dayTasksButton, _links.generalTasksButton, _links.scrollViewDay, _links.scrollViewGeneral, day);
    isDayTrials = day;
}

// Links -------------------------------------------------------------------------------------------

GameObject* TrialsInMenu::Parent(const TrialSet& set) const { return (_links.*set.parent).get(); }

// Points to the first element of a fixed array; valid indexes run from 0 to set.slots - 1.
int* TrialsInMenu::Current(const TrialSet& set) {
    return set.isDay ? _currentDayTrials.data() : _currentGeneralTrials.data();
}

}  // namespace propwash
