/*
 * Keeps a day set and a week set of tasks in the saved preferences and shows them as rows, with
 * one TaskSet of keys and numbers per set so that the same methods serve both. RunStart redraws a
 * set whose period is over (ReloadSet) or reads it back (LoadSet), then starts the repeated
 * CheckTasks, which looks at the shown set alone. Payouts happen while LoadSet runs, guarded by a
 * saved paid flag per slot. ReloadSet is what saves the period start, so a set has to be drawn
 * once before Remaining can measure it.
 */
#include "game/progress/TasksInMenu.h"

#include "base/Clock.h"
#include "engine/GameObject.h"
#include "game/progress/ProgressHost.h"
#include "game/progress/ProgressRow.h"
#include "game/progress/TasksTranslater.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "ui/Label.h"

namespace propwash {

using platform::GameObject;

// The keys, numbers and texts that tell the day set from the week set.
struct TasksInMenu::TaskSet {
    bool isDay;
    IndexedKey<ProtectedInt> kindKey;
    IndexedKey<ProtectedFloat> targetKey, rewardKey, progressKey;
    IndexedKey<PlainBool> paidKey;
    PlainBool specialPaidKey;
    PlainBool reloadedKey, completedKey;
    PlainDate periodStartKey;
    float period;
    int specialKind;
    float specialReward;
    int taskHangar;
    int specialOpenings;
    float reloadPrice;
    std::string_view question, priceText;
    // A pointer to member, so that the static sets can name a container that belongs to one
    // screen's _links.
    platform::Ref<GameObject> Links::*parent;
};

namespace {

// One past the last task slot (4). CheckCompletedTask takes it as the special task, whose paid
// flag has a key of its own outside paidKey.
constexpr int kSpecialSlot = TaskCatalogue::kSlots;

// Adds to the saved count instead of replacing it, so openings not yet used are kept.
void AddOpenings(int hangar, int openings) {
    const ProtectedInt key = keys::RecievedReward[hangar];
    PlayerPrefsSafe::SetInt(key, PlayerPrefsSafe::GetInt(key) + openings);
}

}  // namespace

const TasksInMenu::TaskSet& TasksInMenu::DaySet() {
    // The values follow the field order of TaskSet. Neighbours share types (three float keys,
    // three flags from specialPaidKey on, several numbers), so two swapped lines would still
    // compile and mix up saved data.
    static constexpr TaskSet set{true,
                                 keys::DayTaskId,
                                 keys::DayTask,
                                 keys::DayReward,
                                 keys::CompletedDayTask,
                                 keys::IsDayTaskCompleted,
                                 keys::IsAllDayTasksCompleted,
                                 keys::IsDayTasksReloaded,
                                 keys::IsDayTasksCompleted,
                                 keys::LastDayTasks,
                                 kDayTime,
                                 TaskCatalogue::kDaySpecialKind,
                                 TaskCatalogue::kDaySpecialReward,
                                 kDayTaskHangar,
                                 kDaySpecialOpenings,
                                 kDayReloadPrice,
                                 kDayQuestion,
                                 kDayPriceText,
                                 &Links::dayParent};
    return set;
}

const TasksInMenu::TaskSet& TasksInMenu::WeekSet() {
    static constexpr TaskSet set{false,
                                 keys::WeekTaskId,
                                 keys::WeekTask,
                                 keys::WeekReward,
                                 keys::CompletedWeekTask,
                                 keys::IsWeekTaskCompleted,
                                 keys::IsAllWeekTasksCompleted,
                                 keys::IsWeekTasksReloaded,
                                 keys::IsWeekTasksCompleted,
                                 keys::LastWeekTasks,
                                 kWeekTime,
                                 TaskCatalogue::kWeekSpecialKind,
                                 TaskCatalogue::kWeekSpecialReward,
                                 kWeekTaskHangar,
                                 kWeekSpecialOpenings,
                                 kWeekReloadPrice,
                                 kWeekQuestion,
                                 kWeekPriceText,
                                 &Links::weekParent};
    return set;
}

// Start and loading -------------------------------------------------------------------------------

void TasksInMenu::Start() { RunStart(); }

// Returns whether the start has run. _started goes up only after the login test, so a start
// refused there can be tried again by LoadTasks, while later calls return at once and do not
// register the checks twice.
bool TasksInMenu::RunStart() {
    if (_started) return true;
    FindHost();
    if (!IsLogged()) return false;
    _started = true;
    SelectTab(true);
    for (const TaskSet* set : {&DaySet(), &WeekSet()}) {
        if (PeriodOver(*set)) {
            ReloadSet(*set);
        } else {
            LoadSet(*set);
        }
    }
    // Comes after the loop because CheckTasks reads the saved period start, which a set that has
    // not been drawn yet does not have.
    StartChecks([this] { CheckTasks(); });
    SelectTab(false);
    SelectTab(true);
    SendRecord();
    return true;
}

// Right after a first start this loads the sets a second time; LoadSet clears the rows first and
// the paid flags hold back a second payout. The sets are loaded before CheckTasks so that finished
// tasks of an expired shown set are paid before it is redrawn.
void TasksInMenu::LoadTasks() {
    if (!RunStart()) return;
    Show(_links.reloadTasksBg, false);  // a question left open when the screen was closed
    LoadSet(DaySet());
    LoadSet(WeekSet());
    CheckTasks();
}

bool TasksInMenu::PeriodOver(const TaskSet& set) const {
    // No saved start means that the set was not drawn yet, and counts as over so that RunStart
    // draws it.
    if (!PlayerPrefsSafe::HasKey(set.periodStartKey)) return true;
    const DateTime start = DateTime::ParseText(PlayerPrefsSafe::GetDate(set.periodStartKey));
    // At exactly one period this is still false, while CheckTasks, which tests for a remainder of
    // 0 or less, already redraws.
    return platform::Clock::Now().SecondsSince(start) > static_cast<double>(set.period);
}

// Seconds left in the period, zero or negative once it is over. One hour after the start of a day
// set it gives 86400 - 3600 = 82800.
float TasksInMenu::Remaining(const TaskSet& set) const {
    const DateTime start = DateTime::ParseText(PlayerPrefsSafe::GetDate(set.periodStartKey));
    return set.period - static_cast<float>(platform::Clock::Now().SecondsSince(start));
}

// Rebuilds the rows from the saved values and pays what has been completed since the last load.
// Tasks paid earlier still count in done, because it tests the progress and not the paid flag.
void TasksInMenu::LoadSet(const TaskSet& set) {
    ClearRows(set);
    int done = 0;
    for (int slot = 0; slot < TaskCatalogue::kSlots; ++slot) {
        const int kind = PlayerPrefsSafe::GetInt(set.kindKey[slot]);
        const float target = PlayerPrefsSafe::GetFloat(set.targetKey[slot]);
        const float reward = PlayerPrefsSafe::GetFloat(set.rewardKey[slot]);
        const float progress = PlayerPrefsSafe::GetFloat(set.progressKey[slot]);
        // Remembered for the next ReloadSet, which keeps these kinds out of its draw.
        Current(set)[static_cast<std::size_t>(slot)] = kind;
        CreateTasks(kind, target, progress, Parent(set), reward, set.isDay);
        CheckCompletedTask(slot, target, progress, reward, set.isDay);
        if (ProgressRow::IsComplete(target, progress)) ++done;
    }
    // The special task's progress is not saved but counted afresh here: with three tasks done it
    // shows 3 of 4 and pays nothing, with four it is complete.
    const float count = static_cast<float>(done);
    CreateTasks(set.specialKind, TaskCatalogue::kSpecialTarget, count, Parent(set), set.specialReward, set.isDay);
    CheckCompletedTask(kSpecialSlot, TaskCatalogue::kSpecialTarget, count, set.specialReward, set.isDay);
    // Raised for the day set alone; RenewalAllowed then refuses a paid renewal. The test of the
    // old value avoids writing it again at each load.
    if (set.isDay && done == TaskCatalogue::kSlots && !PlayerPrefsSafe::GetBool(set.completedKey)) {
        PlayerPrefsSafe::SetBool(set.completedKey, true);
    }
}

void TasksInMenu::ReloadSet(const TaskSet& set) {
    ClearRows(set);
    // Draws against the kinds that LoadSet put into Current; this method leaves them unchanged.
    const std::array<int, TaskCatalogue::kSlots> kinds = TaskCatalogue::RandomTask(Current(set), set.isDay);
    for (int slot = 0; slot < TaskCatalogue::kSlots; ++slot) {
        const TaskCatalogue::Slot drawn = TaskCatalogue::DrawSlot(kinds[static_cast<std::size_t>(slot)], set.isDay);
        CreateTasks(drawn.kind, drawn.target, 0.0f, Parent(set), drawn.reward, set.isDay);
        PlayerPrefsSafe::SetInt(set.kindKey[slot], drawn.kind);
        PlayerPrefsSafe::SetFloat(set.targetKey[slot], drawn.target);
        PlayerPrefsSafe::SetFloat(set.rewardKey[slot], drawn.reward);
        // Progress and paid flag have to be reset together: old progress beside a cleared flag
        // could pay for the new task at the next load.
        PlayerPrefsSafe::SetFloat(set.progressKey[slot], 0.0f);
        PlayerPrefsSafe::SetBool(set.paidKey[slot], false);
    }
    // Cleared on every redraw, so a paid renewal has to set it again after this method returns.
    PlayerPrefsSafe::SetBool(set.reloadedKey, false);
    PlayerPrefsSafe::SetBool(set.completedKey, false);
    PlayerPrefsSafe::SetBool(set.specialPaidKey, false);
    if (!set.isDay) PlayerPrefsSafe::SetBool(keys::IsAllTasksCompleted, false);
    CreateTasks(set.specialKind, TaskCatalogue::kSpecialTarget, 0.0f, Parent(set), set.specialReward, set.isDay);
    const DateTime now = platform::Clock::Now();
    // The start is set back to the beginning of the day or week, not to the moment of the draw. A
    // week set drawn on a Thursday therefore lasts at most four days, until Monday 00:00, and a
    // paid renewal does not move the countdown.
    const int daysBack = set.isDay ? 0 : FormatNumsHelper::DayOfTheWeek(now);
    PlayerPrefsSafe::SetDate(set.periodStartKey, FormatNumsHelper::ChangeTime(now, daysBack, 0, 0, 0, 0).ToText());
}

void TasksInMenu::ClearRows(const TaskSet& set) { ProgressRow::ClearRows(Parent(set)); }

// Rows and payouts --------------------------------------------------------------------------------

void TasksInMenu::CreateTasks(int id, float task, float completed, GameObject* parent, float reward, bool isDayTask) {
    // Without a container or a template no row appears, but the callers still save and pay as
    // usual.
    if (parent == nullptr || _links.tasksTemplate.IsEmpty()) return;
    GameObject* row = Instantiate(_links.tasksTemplate, parent);
    const std::string rewardText =
        ProgressRow::WholeText(reward) + std::string(kCoinsText) + WhichHangarReward(id, isDayTask);
    // The id is the stored kind, so a daily 10 arrives here as -4 and gets the text of that kind.
    ProgressRow::Fill(*row, task, completed, TasksTranslater::DecodeTasks(id, task), rewardText);
}

// Pays a task the first time it is found complete. taskId is the slot, 0 to 3 or kSpecialSlot, not
// the kind: it picks the paid flag, and the hangar follows from the set.
void TasksInMenu::CheckCompletedTask(int taskId, float task, float completed, float reward, bool isdayReward) {
    if (!ProgressRow::IsComplete(task, completed)) return;
    const TaskSet& set = isdayReward ? DaySet() : WeekSet();
    const bool special = taskId == kSpecialSlot;
    const PlainBool paidKey = special ? set.specialPaidKey : set.paidKey[taskId];
    if (PlayerPrefsSafe::GetBool(paidKey)) return;
    // Set before anything is granted, so that a further load of the same slot stops at the test
    // above.
    PlayerPrefsSafe::SetBool(paidKey, true);
    if (special) {
        AddOpenings(kSpecialHangar, set.specialOpenings);
    } else {
        AddOpenings(set.taskHangar, 1);
    }
    if (ProgressHost* host = Host()) host->GetRewardForTasks(reward);
    SendRecord();
}

// The special kinds are told apart first, since their texts do not depend on isDayTask. Their 2
// and 6 are written out and have to match kDaySpecialOpenings and kWeekSpecialOpenings. An unknown
// kind gives an empty text.
std::string TasksInMenu::WhichHangarReward(int id, bool isDayTask) {
    if (id == TaskCatalogue::kDaySpecialKind) return "+ 2 ангара сержанта";
    if (id == TaskCatalogue::kWeekSpecialKind) return "+ 6 ангаров сержанта";
    const bool drawn = (id >= TaskCatalogue::kFirstDrawnKind && id <= TaskCatalogue::kLastDrawnKind) ||
                       id == TaskCatalogue::kPrivateHangarKind;
    if (!drawn) return {};
    return isDayTask ? "+ ангар ефрейтора" : "+ ангар младшего сержанта";
}

// The periodic check ------------------------------------------------------------------------------

void TasksInMenu::CheckTasks() {
    if (!IsLogged()) return;
    const TaskSet& set = ShownSet();
    const float remaining = Remaining(set);
    if (_links.timeToUpdateText) {
        _links.timeToUpdateText->text = std::string(kCountdownPrefix) + FormatNumsHelper::FormatTime(remaining);
    }
    if (remaining <= 0.0f) {
        ReloadSet(set);
        PlayerPrefsSafe::SetBool(set.reloadedKey, false);
        if (_links.timeToUpdateText) {
            // Written again because remaining was measured before the redraw and belongs to the
            // old period.
            _links.timeToUpdateText->text =
                std::string(kCountdownPrefix) + FormatNumsHelper::FormatTime(Remaining(set));
        }
    }
    ShowReloadButton();
}

// One paid task is enough to refuse: a renewal clears the paid flags, so the same period could
// otherwise pay for more than one set.
bool TasksInMenu::RenewalAllowed(const TaskSet& set) const {
    if (PlayerPrefsSafe::GetBool(set.reloadedKey) || PlayerPrefsSafe::GetBool(set.completedKey)) return false;
    for (int slot = 0; slot < TaskCatalogue::kSlots; ++slot) {
        if (PlayerPrefsSafe::GetBool(set.paidKey[slot])) return false;
    }
    return true;
}

void TasksInMenu::ShowReloadButton() { Show(_links.reloadTasksButton, RenewalAllowed(ShownSet())); }

// The paid early renewal --------------------------------------------------------------------------

void TasksInMenu::CreateReloadTasksBg() {
    if (!_links.reloadTasksBg) return;
    const TaskSet& set = ShownSet();
    if (_links.reloadQuestionText) _links.reloadQuestionText->text = set.question;
    // The price text is separate from reloadPrice, the sum charged ("5000 монет" beside 5000), so
    // both have to change together.
    if (_links.reloadPriceText) _links.reloadPriceText->text = set.priceText;
    Show(_links.reloadTasksBg, true);
}

void TasksInMenu::EscapeReloadingBg() { Show(_links.reloadTasksBg, false); }

void TasksInMenu::OnReloadTasksButtonClicked() {
    const TaskSet& set = ShownSet();
    ProgressHost* host = Host();
    // The payment stands last because it is the step that takes money: the other conditions must
    // hold before it is asked for, and the set is redrawn only when it answers 1.
    if (IsLogged() && host != nullptr && RenewalAllowed(set) && host->SendMoneyToReloadTasks(set.reloadPrice) == 1) {
        ReloadSet(set);
        // Has to follow ReloadSet, which clears this flag; in the other order the period would
        // allow another paid renewal.
        PlayerPrefsSafe::SetBool(set.reloadedKey, true);
        SendRecord();
        ShowReloadButton();
    }
    Show(_links.reloadTasksBg, false);
}

// Tabs --------------------------------------------------------------------------------------------

void TasksInMenu::OnDayTasksButtonClicked() {
    // The tab changes first because CheckTasks works on the shown set. A set that expired while
    // hidden is redrawn here, when its tab opens.
    SelectTab(true);
    CheckTasks();
}

void TasksInMenu::OnWeekTasksButtonClicked() {
    SelectTab(false);
    CheckTasks();
}

// Switches the widgets and isDayTasks together, so that ShownSet names the list the player sees.
void TasksInMenu::SelectTab(bool day) {
    SwitchTabs(_links.dayTasksButton, _links.weekTasksButton, _links.scrollViewDay, _links.scrollViewWeek, day);
    isDayTasks = day;
}

// Links -------------------------------------------------------------------------------------------

GameObject* TasksInMenu::Parent(const TaskSet& set) const { return (_links.*set.parent).get(); }

// Returns a reference because LoadSet writes the loaded kinds through it.
std::array<int, TaskCatalogue::kSlots>& TasksInMenu::Current(const TaskSet& set) {
    return set.isDay ? _currentDayTasks : _currentWeekTasks;
}

}  // namespace propwash
