#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "game/progress/ProgressScreen.h"
#include "game/progress/TaskCatalogue.h"

namespace propwash {

namespace platform {
class GameObject;
class Label;
}  // namespace platform

// The tasks screen of the menu scene, on the object named "MenuManager" beside the menu: draws a day
// set of four tasks every local day and a week set every week (from Monday 00:00), shows them as rows
// with progress and reward, pays each completed task once (coins and a free hangar opening) and each
// set's special task once its four are done, counts down to the next renewal and offers one paid
// early renewal per period. Flights and hangar openings advance the progress; this screen only reads
// it. It does nothing while the player is not logged in.
class TasksInMenu : public ProgressScreen {
public:
    static constexpr float kDayTime = 86400.0f;    // seconds
    static constexpr float kWeekTime = 604800.0f;  // seconds
    static constexpr float kDayReloadPrice = 5000.0f;
    static constexpr float kWeekReloadPrice = 25000.0f;
    // The hangars whose free openings the tasks pay: one of the first for a day task, one of the
    // second for a week task, and the specials' openings of the third.
    static constexpr int kDayTaskHangar = 1;
    static constexpr int kWeekTaskHangar = 2;
    static constexpr int kSpecialHangar = 3;
    static constexpr int kDaySpecialOpenings = 2;
    static constexpr int kWeekSpecialOpenings = 6;

    static constexpr std::string_view kCountdownPrefix = "До обновления ";
    static constexpr std::string_view kCoinsText = " монет ";
    static constexpr std::string_view kDayQuestion =
        "Вы хотите обновить ежедневные задания? Таймер обновления заданий не сбросится.";
    static constexpr std::string_view kWeekQuestion =
        "Вы хотите обновить еженедельные задания? Таймер обновления заданий не сбросится.";
    static constexpr std::string_view kDayPriceText = "5000 монет";
    static constexpr std::string_view kWeekPriceText = "25000 монет";

    // True while the day set is shown, false while the week set is.
    bool isDayTasks = true;

    void Start() override;

    // Loads both sets onto the screen (the menu calls it when the screen opens). When the screen's
    // start was skipped because the player was not logged in then, it runs now.
    void LoadTasks();
    void OnDayTasksButtonClicked();
    void OnWeekTasksButtonClicked();
    // The paid early renewal of the shown set: the panel with its question and price, its cancel and
    // its confirmation.
    void CreateReloadTasksBg();
    void EscapeReloadingBg();
    void OnReloadTasksButtonClicked();

    // The free hangar openings a task of kind id pays, as the text after its coins.
    static std::string WhichHangarReward(int id, bool isDayTask);

    // The kinds last loaded onto the screen, by slot (zeros until a set is loaded).
    const std::array<int, TaskCatalogue::kSlots>& CurrentDayTasks() const { return _currentDayTasks; }
    const std::array<int, TaskCatalogue::kSlots>& CurrentWeekTasks() const { return _currentWeekTasks; }
    // The start ran: the player was logged in at the screen's start or when it opened.
    bool HasStarted() const { return _started; }

    // The scene's widgets the screen fills.
    struct Links {
        platform::Ref<platform::Label> timeToUpdateText;  // the countdown
        // A row: labels 0 description, 1 progress, 2 reward, then the progress bar.
        platform::Prefab tasksTemplate;
        platform::Ref<platform::GameObject> dayParent;  // the rows' containers
        platform::Ref<platform::GameObject> weekParent;
        platform::Ref<platform::GameObject> dayTasksButton;  // the tabs
        platform::Ref<platform::GameObject> weekTasksButton;
        platform::Ref<platform::GameObject> scrollViewDay;  // the two lists
        platform::Ref<platform::GameObject> scrollViewWeek;
        platform::Ref<platform::GameObject> reloadTasksButton;
        platform::Ref<platform::GameObject> reloadTasksBg;  // the paid renewal's panel
        platform::Ref<platform::Label> reloadQuestionText;
        platform::Ref<platform::Label> reloadPriceText;
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    struct TaskSet;
    static const TaskSet& DaySet();
    static const TaskSet& WeekSet();
    const TaskSet& ShownSet() const { return isDayTasks ? DaySet() : WeekSet(); }

    bool RunStart();
    void CheckTasks();
    void ShowReloadButton();
    void LoadSet(const TaskSet& set);
    void ReloadSet(const TaskSet& set);
    bool PeriodOver(const TaskSet& set) const;
    float Remaining(const TaskSet& set) const;
    bool RenewalAllowed(const TaskSet& set) const;
    void ClearRows(const TaskSet& set);
    void CreateTasks(int id, float task, float completed, platform::GameObject* parent, float reward,
                     bool isDayTask);
    void CheckCompletedTask(int taskId, float task, float completed, float reward, bool isdayReward);
    void SelectTab(bool day);
    platform::GameObject* Parent(const TaskSet& set) const;
    std::array<int, TaskCatalogue::kSlots>& Current(const TaskSet& set);

    Links _links;
    bool _started = false;
    std::array<int, TaskCatalogue::kSlots> _currentDayTasks{};
    std::array<int, TaskCatalogue::kSlots> _currentWeekTasks{};
};

}  // namespace propwash
