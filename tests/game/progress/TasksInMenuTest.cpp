// The tasks screen in the real menu scene: the start, the draws, the rows, the payouts, the renewals
// at midnight and on Monday, the paid early renewal and the tabs.

#include "game/progress/TasksInMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/art/Palette.h"
#include "game/progress/TasksTranslater.h"
#include "tests/game/progress/ProgressTestSupport.h"

namespace propwash::test {
namespace {

// Paths into the menu scene's object tree, and the rows, texts and visibility checks below look
// objects up by them, so renaming an object in the scene breaks these tests.
constexpr const char* kDayList = "Canvas/TasksPanel/Window/DayTasks";
constexpr const char* kWeekList = "Canvas/TasksPanel/Window/WeekTasks";
constexpr const char* kCountdown = "Canvas/TasksPanel/Window/TimeToUpdateText";
constexpr const char* kReloadButton = "Canvas/TasksPanel/Window/ReloadButton";
constexpr const char* kReloadPanel = "Canvas/TasksPanel/ReloadTasksPanel";

// A stored set of four tasks with the given progress, drawn today (or this week).
void StoreSet(bool day, const std::array<float, 4>& progress, const char* periodStart) {
    // Slot 0 gets kind 1 and reward 1000, up to slot 3 with kind 4 and reward 4000, so a full set
    // pays 10000. With every target at 100 the progress reads as a percentage. The paid flags are
    // left alone, which lets a test see the payout happen.
    for (int slot = 0; slot < 4; ++slot) {
        PlayerPrefsSafe::SetInt((day ? keys::DayTaskId : keys::WeekTaskId)[slot], slot + 1);
        PlayerPrefsSafe::SetFloat((day ? keys::DayTask : keys::WeekTask)[slot], 100.0f);
        PlayerPrefsSafe::SetFloat((day ? keys::DayReward : keys::WeekReward)[slot], 1000.0f * (slot + 1));
        PlayerPrefsSafe::SetFloat((day ? keys::CompletedDayTask : keys::CompletedWeekTask)[slot],
                                  progress[static_cast<std::size_t>(slot)]);
    }
    // The start date decides what the menu does with the set: today's midnight, or this week's
    // Monday, makes it current and it is loaded, while an earlier date makes the start draw over
    // it.
    PlayerPrefsSafe::SetDate(day ? keys::LastDayTasks : keys::LastWeekTasks, periodStart);
}

// Reads the saved kinds rather than the screen's own copy, so a draw that was never stored would
// show up here.
std::array<int, 4> StoredKinds(bool day) {
    std::array<int, 4> kinds{};
    for (int slot = 0; slot < 4; ++slot) kinds[slot] = PlayerPrefsSafe::GetInt((day ? keys::DayTaskId : keys::WeekTaskId)[slot]);
    return kinds;
}

// No dates are stored beforehand, so both sets count as overdue and are drawn. The targets, kinds
// and rewards are random, which is why the checks use stored values, ranges and parts of texts
// instead of fixed rows.
TEST(TasksInMenuTest, LoggedInStartDrawsBothSetsAndShowsTheirRows) {
    ProgressScene scene;  // Friday 15.03.2024 12:00
    scene.menu.OpenAndSettle();
    EXPECT_TRUE(scene.tasks().HasStarted());
    // The period's start is stored, not the moment of the draw: Friday noon goes back to midnight
    // for the day set and to Monday the 11th for the week set.
    EXPECT_EQ(ProgressScene::Plain(keys::LastDayTasks), "15.03.2024 00:00:00");
    EXPECT_EQ(ProgressScene::Plain(keys::LastWeekTasks), "11.03.2024 00:00:00");
    for (bool day : {true, false}) {
        const std::array<int, 4> kinds = StoredKinds(day);
        // Four different values among four slots means no kind is repeated within a set.
        EXPECT_EQ(std::set<int>(kinds.begin(), kinds.end()).size(), 4u);
        // Nothing was loaded before this first draw: only kind 0 is kept out.
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 0), 0);
        // Kind 10 must stay out of a day set; the week set is not held to this.
        if (day) {
            EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 10), 0);
        }
        for (int slot = 0; slot < 4; ++slot) {
            EXPECT_GT(PlayerPrefsSafe::GetFloat((day ? keys::DayTask : keys::WeekTask)[slot]), 0.0f);
        }
    }
    const std::vector<RowView> rows = scene.Rows(kDayList);
    // Four task rows plus the special row for finishing all four, which comes last.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].description,
              TasksTranslater::DecodeTasks(StoredKinds(true)[0], PlayerPrefsSafe::GetFloat(keys::DayTask[0])));
    // The target after the slash is random, so just the zero progress before it is compared.
    EXPECT_EQ(rows[0].progress.substr(0, 2), "0/");
    // The coin amount is random too; the hangar suffix is what tells a day reward from a week
    // reward.
    EXPECT_NE(rows[0].reward.find(" монет + ангар ефрейтора"), std::string::npos) << rows[0].reward;
    EXPECT_EQ(rows[4].description, "Выполнить 4 ежедневных задания");
    EXPECT_EQ(rows[4].progress, "0/4");
    EXPECT_EQ(rows[4].reward, "5000 монет + 2 ангара сержанта");
    const std::vector<RowView> week = scene.Rows(kWeekList);
    ASSERT_EQ(week.size(), 5u);
    EXPECT_NE(week[0].reward.find(" монет + ангар младшего сержанта"), std::string::npos) << week[0].reward;
    EXPECT_EQ(week[4].reward, "15000 монет + 6 ангаров сержанта");
    // The start sends the record.
    EXPECT_FALSE(scene.backend->sent.empty());
}

// Logging in while the menu is already open must lead to a late start on the first opening of the
// panel. That start has to draw before it looks for finished tasks: with targets and progress both
// 0, the old slots could otherwise pass for done and pay out.
TEST(TasksInMenuTest, OfflineStartDrawsNothingAndTheFirstOpenAfterLoginDrawsWithoutPaying) {
    ProgressScene scene(false);
    PlayerPrefsSafe::SetFloat(keys::Money, 100.0f);
    // What the state reset before a cloud record leaves: targets and progress 0, the dates long past.
    PlayerPrefsSafe::SetDate(keys::LastDayTasks, "01.01.2000 00:00:00");
    PlayerPrefsSafe::SetDate(keys::LastWeekTasks, "01.01.2000 00:00:00");
    scene.menu.OpenAndSettle();
    EXPECT_FALSE(scene.tasks().HasStarted());
    EXPECT_TRUE(scene.Rows(kDayList).empty());
    // A second of running gives the periodic work a chance to act; being offline must hold it back
    // even though both dates are long past.
    scene.menu.Run(1.0);
    EXPECT_EQ(ProgressScene::Plain(keys::LastDayTasks), "01.01.2000 00:00:00");

    // Login changes under a running scene, with no reload, so the click alone has to trigger the
    // start.
    scene.backend->logged = true;
    scene.menu.Click("OnTasksButtonCLick");
    EXPECT_TRUE(scene.tasks().HasStarted());
    EXPECT_EQ(ProgressScene::Plain(keys::LastDayTasks), "15.03.2024 00:00:00");
    // The balance still being 100 and no hangar being added show that nothing from the zeroed sets
    // was paid on the way to the new ones.
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 100.0f);
    for (int hangar : {1, 2, 3}) EXPECT_EQ(ProgressScene::Openings(hangar), 0.0f) << hangar;
    EXPECT_EQ(scene.Rows(kDayList).size(), 5u);
}

// Both dates are current, so no new draw hides the empty slots. Progress 0 has reached target 0
// arithmetically, and this must not count as a finished task.
TEST(TasksInMenuTest, SlotsWithoutATargetAreNeverDoneNorPaid) {
    ProgressScene scene;
    PlayerPrefsSafe::SetFloat(keys::Money, 100.0f);
    // Today's and this week's sets stored with nothing in them (a record carrying zeros).
    PlayerPrefsSafe::SetDate(keys::LastDayTasks, "15.03.2024 00:00:00");
    PlayerPrefsSafe::SetDate(keys::LastWeekTasks, "11.03.2024 00:00:00");
    scene.menu.OpenAndSettle();
    scene.menu.Click("OnTasksButtonCLick");
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 100.0f);
    for (int hangar : {1, 2, 3}) EXPECT_EQ(ProgressScene::Openings(hangar), 0.0f) << hangar;
    // Four empty slots must not add up to a finished set either, or the special reward would be
    // given.
    EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::IsDayTasksCompleted));
    for (const char* list : {kDayList, kWeekList}) {
        for (const RowView& row : scene.Rows(list)) EXPECT_NE(row.description, "Выполнено!") << list;
    }
}

TEST(TasksInMenuTest, CompletedSetsPayEachTaskAndTheSpecialOnceHoweverOftenTheScreenOpens) {
    ProgressScene scene;
    PlayerPrefsSafe::SetFloat(keys::Money, 100.0f);
    // Slots 1 and 3 overshoot their target of 100, by 50 and by 0.5. Overshooting must still count
    // as done and pay the normal reward.
    StoreSet(true, {100.0f, 150.0f, 100.0f, 100.5f}, "15.03.2024 00:00:00");
    StoreSet(false, {100.0f, 100.0f, 100.0f, 100.0f}, "11.03.2024 00:00:00");
    scene.menu.OpenAndSettle();
    // The four slot rewards written by StoreSet, 10000 in all, the same for the day and the week.
    const float tasks = 1000.0f + 2000.0f + 3000.0f + 4000.0f;
    // 100 at the start, 20000 for the eight tasks, then 5000 and 15000 for the two specials: 40100
    // in total.
    const float paid = 100.0f + 2.0f * tasks + 5000.0f + 15000.0f;
    // Expecting the same totals on three openings catches a reward that is paid again because its
    // paid flag was not stored or not read.
    for (int open = 0; open < 3; ++open) {
        SCOPED_TRACE(open);
        scene.menu.Click("OnTasksButtonCLick");
        EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), paid);
        // The menu's own figure must follow the stored balance, or the player would see the old
        // amount after a payout.
        EXPECT_FLOAT_EQ(scene.menu.menu().Money(), paid);
        // This total counts earnings from tasks, 40000 here, so the starting 100 is taken off.
        EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::TasksTotalMoney), paid - 100.0f);
        // Four finished day tasks give one opening each of hangar 1, four week tasks one each of
        // hangar 2, and the specials give 2 and 6 of hangar 3.
        EXPECT_EQ(ProgressScene::Openings(1), 4.0f);
        EXPECT_EQ(ProgressScene::Openings(2), 4.0f);
        EXPECT_EQ(ProgressScene::Openings(3), 2.0f + 6.0f);
        EXPECT_TRUE(PlayerPrefsSafe::GetBool(keys::IsDayTasksCompleted));
        EXPECT_TRUE(PlayerPrefsSafe::GetBool(keys::IsAllDayTasksCompleted));
        EXPECT_TRUE(PlayerPrefsSafe::GetBool(keys::IsAllWeekTasksCompleted));
        const std::vector<RowView> rows = scene.Rows(kDayList);
        ASSERT_EQ(rows.size(), 5u);
        // The special row is included here: once paid it takes the same texts, colour and full bar
        // as the task rows.
        for (const RowView& row : rows) {
            EXPECT_EQ(row.description, "Выполнено!");
            EXPECT_EQ(row.reward, "Получена!");
            EXPECT_EQ(row.colour, art::Palette::kDone);
            EXPECT_EQ(row.bar, 1.0f);
        }
        // Progress past the target shows capped at it.
        EXPECT_EQ(rows[1].progress, "100/100");
        EXPECT_EQ(rows[4].progress, "4/4");
        // Closing the panel makes the next pass a real reopening.
        scene.menu.Click("OnTasksEscapeButtonClick");
    }
}

// Slots 0 and 3 are done and pay 1000 and 4000; slot 1 stops just short and slot 2 has not begun.
// No week set is stored, so that one is freshly drawn with no progress and adds nothing to the
// balance.
TEST(TasksInMenuTest, APartlyDoneSetPaysItsDoneTasksOnlyAndShowsTheRest) {
    ProgressScene scene;
    StoreSet(true, {100.0f, 99.9f, 0.0f, 250.0f}, "15.03.2024 00:00:00");
    scene.menu.OpenAndSettle();
    scene.menu.Click("OnTasksButtonCLick");
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 1000.0f + 4000.0f);
    EXPECT_EQ(ProgressScene::Openings(1), 2.0f);
    // Hangar 3 comes from the specials, and two finished tasks out of four are not enough for one.
    EXPECT_EQ(ProgressScene::Openings(3), 0.0f);
    const std::vector<RowView> rows = scene.Rows(kDayList);
    ASSERT_EQ(rows.size(), 5u);
    // 99.9 of 100 is not done, and does not read as 100.
    EXPECT_EQ(rows[1].progress, "99/100");
    EXPECT_EQ(rows[1].description, TasksTranslater::DecodeTasks(2, 100.0f));
    EXPECT_EQ(rows[1].reward, "2000 монет + ангар ефрейтора");
    // The bar keeps the exact share, 99.9 / 100 = 0.999, while the text beside it is cut down to
    // 99.
    EXPECT_NEAR(rows[1].bar, 0.999f, 1e-4f);
    // The special row's progress is the number of finished tasks in the set, here slots 0 and 3.
    EXPECT_EQ(rows[4].progress, "2/4");
    EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::IsDayTasksCompleted));
}

// The scene starts a minute before midnight and runs across it with the panel open, so the renewal
// must come from the running screen and not from a new start.
TEST(TasksInMenuTest, TheDaySetRenewsAtMidnightWithoutARestart) {
    ProgressScene scene(true, "15.03.2024 23:59:00");
    scene.menu.OpenAndSettle();
    scene.menu.Click("OnTasksButtonCLick");
    scene.menu.Run(0.2);
    // A fraction of a second has already passed, yet 60 is expected: a remainder of about 59.8
    // must not be cut down to 59.
    EXPECT_EQ(scene.menu.Text(kCountdown), "До обновления 60 С");
    // Progress and a payout in today's set.
    StoreFloat(keys::CompletedDayTask, 0, PlayerPrefsSafe::GetFloat(keys::DayTask[0]));
    PlayerPrefsSafe::SetBool(keys::IsDayTaskCompleted[0], true);
    const std::string week = ProgressScene::Plain(keys::LastWeekTasks);
    // 61 seconds carry the clock from just after 23:59:00 to about a second past midnight.
    scene.RunOnline(61.0);
    EXPECT_EQ(ProgressScene::Plain(keys::LastDayTasks), "16.03.2024 00:00:00");
    EXPECT_EQ(StoredFloat(keys::CompletedDayTask, 0), 0.0f);
    EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::IsDayTaskCompleted[0]));
    EXPECT_EQ(scene.Rows(kDayList).size(), 5u);
    // Searching backwards from position 0 can match at the very start only, so this is a prefix
    // test, and any smaller units after the hours are left unchecked.
    EXPECT_EQ(scene.menu.Text(kCountdown).rfind("До обновления 24 Ч", 0), 0u) << scene.menu.Text(kCountdown);
    // Only the shown set renews; the week is not over anyway.
    EXPECT_EQ(ProgressScene::Plain(keys::LastWeekTasks), week);
}

// Weeks run from Monday to Sunday: on Sunday the 17th the current week is still the one that began
// on the 11th, and it ends at the coming midnight.
TEST(TasksInMenuTest, TheWeekSetRenewsOnMondayWhenItsTabIsShown) {
    ProgressScene scene(true, "17.03.2024 23:59:30");  // a Sunday
    scene.menu.OpenAndSettle();
    EXPECT_EQ(ProgressScene::Plain(keys::LastWeekTasks), "11.03.2024 00:00:00");
    scene.menu.Click("OnTasksButtonCLick");
    scene.menu.Click("OnWeekTasksButtonClicked");
    // The countdown is read straight after the click, with no frames run between, so switching
    // tabs has to refresh it at once.
    EXPECT_EQ(scene.menu.Text(kCountdown), "До обновления 30 С");
    // Taken before midnight, because the new week's draw is expected to avoid these four kinds.
    const std::array<int, 4> before = StoredKinds(false);
    scene.RunOnline(31.0);
    EXPECT_EQ(ProgressScene::Plain(keys::LastWeekTasks), "18.03.2024 00:00:00");
    // The new week repeats none of the kinds last loaded.
    for (int kind : StoredKinds(false)) EXPECT_EQ(std::count(before.begin(), before.end(), kind), 0) << kind;
    // The day set waits for its tab.
    EXPECT_EQ(ProgressScene::Plain(keys::LastDayTasks), "17.03.2024 00:00:00");
    // The day set has been overdue since midnight as well. Showing its tab renews it immediately,
    // without waiting for a periodic check.
    scene.menu.Click("OnDayTasksButtonClicked");
    EXPECT_EQ(ProgressScene::Plain(keys::LastDayTasks), "18.03.2024 00:00:00");
}

// One second into Saturday the stored day set is overdue while the week set from Monday the 11th
// is still current, so a single start has to draw one and load the other.
TEST(TasksInMenuTest, AStartAfterThePeriodRenewsAndWithinItLoadsTheStoredSet) {
    ProgressScene scene(true, "16.03.2024 00:00:01");
    StoreSet(true, {0.0f, 0.0f, 0.0f, 0.0f}, "15.03.2024 00:00:00");
    StoreSet(false, {0.0f, 0.0f, 0.0f, 0.0f}, "11.03.2024 00:00:00");
    scene.menu.OpenAndSettle();
    EXPECT_EQ(ProgressScene::Plain(keys::LastDayTasks), "16.03.2024 00:00:00");
    EXPECT_EQ(ProgressScene::Plain(keys::LastWeekTasks), "11.03.2024 00:00:00");
    EXPECT_EQ(StoredKinds(false), (std::array<int, 4>{1, 2, 3, 4}));
    // The component's own copy must match the stored kinds, since a later draw has to know which
    // kinds were last loaded.
    EXPECT_EQ(scene.tasks().CurrentWeekTasks(), (std::array<int, 4>{1, 2, 3, 4}));
}

// The balance of 6000 covers the day price of 5000 once and leaves 1000, too little for a second
// charge.
TEST(TasksInMenuTest, ThePaidRenewalChargesOnceAndDrawsKindsNotLastLoaded) {
    ProgressScene scene;
    PlayerPrefsSafe::SetFloat(keys::Money, 6000.0f);
    scene.menu.OpenAndSettle();
    scene.menu.Click("OnTasksButtonCLick");
    // Running briefly lets the periodic check decide whether the renewal button is shown.
    scene.menu.Run(0.2);
    ASSERT_TRUE(scene.menu.Shown(kReloadButton));
    const std::array<int, 4> before = StoredKinds(true);
    const std::string start = ProgressScene::Plain(keys::LastDayTasks);
    scene.menu.Click("CreateReloadTasksBg");
    ASSERT_TRUE(scene.menu.Shown(kReloadPanel));
    EXPECT_EQ(scene.menu.Text(std::string(kReloadPanel) + "/Window/Question"), std::string(TasksInMenu::kDayQuestion));
    EXPECT_EQ(scene.menu.Text(std::string(kReloadPanel) + "/Window/Price"), "5000 монет");
    scene.menu.Click("OnReloadTasksButtonClicked");
    EXPECT_FALSE(scene.menu.Shown(kReloadPanel));
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 1000.0f);
    EXPECT_TRUE(PlayerPrefsSafe::GetBool(keys::IsDayTasksReloaded));
    // A paid renewal replaces the tasks but not the period: the date stays, so the set still
    // expires at the coming midnight.
    EXPECT_EQ(ProgressScene::Plain(keys::LastDayTasks), start);
    // The old kinds were read from storage, so each new kind is put through StoredKind for the day
    // set before it is looked up among them.
    for (int kind : StoredKinds(true)) {
        EXPECT_EQ(std::count(before.begin(), before.end(), TaskCatalogue::StoredKind(kind, true)), 0) << kind;
    }
    // The button goes as soon as the renewal is confirmed, before any further frames run.
    EXPECT_FALSE(scene.menu.Shown(kReloadButton));
    // Hidden until the next day: the check keeps it so.
    scene.menu.Run(1.0);
    EXPECT_FALSE(scene.menu.Shown(kReloadButton));
}

// Each case leaves one obstacle standing: 4999 is a single coin short of the price with nothing
// paid, while 100000 is plenty but slot 0 is finished and gets paid on opening.
TEST(TasksInMenuTest, ThePaidRenewalIsRefusedWithoutCoinsOrOnceATaskIsPaid) {
    struct Case {
        const char* name;
        float money;
        bool paidTask;
    };
    for (const Case& c : {Case{"too few coins", 4999.0f, false}, Case{"a task paid", 100000.0f, true}}) {
        SCOPED_TRACE(c.name);
        ProgressScene scene;
        PlayerPrefsSafe::SetFloat(keys::Money, c.money);
        StoreSet(true, {c.paidTask ? 100.0f : 0.0f, 0.0f, 0.0f, 0.0f}, "15.03.2024 00:00:00");
        scene.menu.OpenAndSettle();
        scene.menu.Click("OnTasksButtonCLick");
        // The baseline is read after the panel opens, because in the second case slot 0 pays its
        // 1000 then and the balance is already 101000.
        const float money = PlayerPrefsSafe::GetFloat(keys::Money);
        const std::array<int, 4> kinds = StoredKinds(true);
        scene.menu.Run(0.2);
        // A paid task hides the button but a low balance does not: with 4999 coins it is still
        // offered, and the refusal comes at the confirmation.
        EXPECT_EQ(scene.menu.Shown(kReloadButton), !c.paidTask);
        // The confirmation refuses too, even when reached.
        scene.tasks().CreateReloadTasksBg();
        // Both handlers are called on the component itself, so the refusal is tested even where
        // the button that leads to them is hidden.
        scene.tasks().OnReloadTasksButtonClicked();
        EXPECT_FALSE(scene.menu.Shown(kReloadPanel));
        EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), money);
        // A refusal must leave everything as it was: balance, tasks and the flag that marks the
        // day's renewal as used.
        EXPECT_EQ(StoredKinds(true), kinds);
        EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::IsDayTasksReloaded));
    }
}

TEST(TasksInMenuTest, TheWeekRenewalCosts25000AndAsksItsOwnQuestion) {
    ProgressScene scene;
    PlayerPrefsSafe::SetFloat(keys::Money, 30000.0f);
    scene.menu.OpenAndSettle();
    scene.menu.Click("OnTasksButtonCLick");
    scene.menu.Click("OnWeekTasksButtonClicked");
    // The same two handlers serve both sets; the tab being shown decides the question, the price
    // and which set is redrawn.
    scene.menu.Click("CreateReloadTasksBg");
    EXPECT_EQ(scene.menu.Text(std::string(kReloadPanel) + "/Window/Question"), std::string(TasksInMenu::kWeekQuestion));
    EXPECT_EQ(scene.menu.Text(std::string(kReloadPanel) + "/Window/Price"), "25000 монет");
    scene.menu.Click("OnReloadTasksButtonClicked");
    // 30000 less 25000. The separate flags below show that renewing the week leaves the day's own
    // early renewal unused.
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 5000.0f);
    EXPECT_TRUE(PlayerPrefsSafe::GetBool(keys::IsWeekTasksReloaded));
    EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::IsDayTasksReloaded));
}

TEST(TasksInMenuTest, TabsColourTheirButtonsAndSwitchTheLists) {
    ProgressScene scene;
    scene.menu.OpenAndSettle();
    scene.menu.Click("OnTasksButtonCLick");
    // Reads the tab's current colour by name at the moment of the call, so one helper serves both
    // before and after the switch.
    auto tabColour = [&](const char* tab) {
        return scene.menu.At(std::string("Canvas/TasksPanel/Window/") + tab)->GetComponent<platform::Image>()->color;
    };
    EXPECT_TRUE(scene.tasks().isDayTasks);
    // Green marks the tab being shown and black the other one; the switch must change both
    // buttons, not just the one clicked.
    EXPECT_EQ(tabColour("DayTab"), platform::Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(tabColour("WeekTab"), platform::Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(scene.menu.Shown(kDayList));
    EXPECT_FALSE(scene.menu.Shown(kWeekList));
    scene.menu.Click("OnWeekTasksButtonClicked");
    EXPECT_FALSE(scene.tasks().isDayTasks);
    EXPECT_EQ(tabColour("DayTab"), platform::Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(tabColour("WeekTab"), platform::Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_FALSE(scene.menu.Shown(kDayList));
    EXPECT_TRUE(scene.menu.Shown(kWeekList));
}

// Day kinds 0 to 12 and -4 get the first suffix and week kinds the second. -1 and -2 are the day
// and week specials, with 2 and 6 hangars. Values just outside, such as 13, -3 and -5, give an
// empty text instead of some other kind's reward.
TEST(TasksInMenuTest, HangarRewardSuffixes) {
    struct Case {
        int kind;
        bool day;
        const char* expected;
    };
    const std::vector<Case> cases{
        {0, true, "+ ангар ефрейтора"},  {12, true, "+ ангар ефрейтора"},         {-4, true, "+ ангар ефрейтора"},
        {5, false, "+ ангар младшего сержанта"}, {10, false, "+ ангар младшего сержанта"},
        {-1, true, "+ 2 ангара сержанта"}, {-2, false, "+ 6 ангаров сержанта"},  {13, true, ""},
        {-3, false, ""},                 {-5, true, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TasksInMenu::WhichHangarReward(c.kind, c.day), c.expected) << c.kind;
}

}  // namespace
}  // namespace propwash::test
