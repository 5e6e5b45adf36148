// The trials screen in the real menu scene: the entry from the seventh plane, the day and monthly
// draws with distinct planes, targets from the plane's values, coupon payouts, the monthly balance,
// the countdowns and the free early renewal.

#include "game/progress/TrialsInMenu.h"

#include <gtest/gtest.h>

#include <set>

#include "game/art/Palette.h"
#include "game/progress/TasksTranslater.h"
#include "tests/game/progress/ProgressTestSupport.h"

namespace propwash::test {
namespace {

// The entry button sits among the menu's own buttons, outside the trials panel, so its visibility
// can be checked without opening the panel.
constexpr const char* kEntry = "Canvas/MenuButtons/TrialsButton";
constexpr const char* kDayList = "Canvas/TrialsPanel/Window/DayTrials";
constexpr const char* kGeneralList = "Canvas/TrialsPanel/Window/GeneralTrials";
constexpr const char* kCountdown = "Canvas/TrialsPanel/Window/TimeToUpdateText";
constexpr const char* kCoupons = "Canvas/TrialsPanel/Window/Coupons/CouponsText";
constexpr const char* kReloadButton = "Canvas/TrialsPanel/Window/ReloadButton";
constexpr const char* kReloadPanel = "Canvas/TrialsPanel/ReloadTrialsPanel";

// Counting starts at 1 because plane 0 is already the player's: OwnPlanes(7) leaves ids 0 to 6
// owned, and OwnPlanes(1) adds nothing.
void OwnPlanes(int count) {
    for (int id = 1; id < count; ++id) Own(id);
}

std::vector<int> StoredPlanes(bool day) {
    std::vector<int> planes;
    // A day set has four slots and the general set five.
    for (int slot = 0; slot < (day ? 4 : 5); ++slot) {
        planes.push_back(PlayerPrefsSafe::GetInt((day ? keys::DayTrialPlaneId : keys::GeneralTrialPlaneId)[slot]));
    }
    return planes;
}

TrialCatalogue::PlaneValues ValuesOf(int id) {
    // The id is used directly as an index, so it must lie inside the catalogue.
    const PlaneSpec& plane = MenuScene::Catalogue().Planes()[static_cast<std::size_t>(id)];
    return {plane.startSpeed, plane.maxSpeed, plane.controllAbility};
}

// One stored trial of kind 4 (flights) with that progress.
void StoreTrial(bool day, int slot, int plane, float target, float progress, float reward) {
    // The paid flag and the set's date or month are left alone. A test that wants these trials
    // loaded must also store LastDayTrials or TrialId, or the start will draw over them.
    PlayerPrefsSafe::SetInt((day ? keys::DayTrialId : keys::GeneralTrialId)[slot], 4);
    PlayerPrefsSafe::SetFloat((day ? keys::DayTrial : keys::GeneralTrialTask)[slot], target);
    PlayerPrefsSafe::SetFloat((day ? keys::DayTrialReward : keys::GeneralTrialReward)[slot], reward);
    PlayerPrefsSafe::SetInt((day ? keys::DayTrialPlaneId : keys::GeneralTrialPlaneId)[slot], plane);
    PlayerPrefsSafe::SetFloat((day ? keys::CompletedDayTrial : keys::CompletedGeneralTrial)[slot], progress);
}

TEST(TrialsInMenuTest, TheEntryShowsFromTheSeventhPlaneLoggedInOrNot) {
    for (bool logged : {true, false}) {
        // 6 and 7 are the two sides of the threshold, and 1 is a player with just the first plane.
        for (int planes : {1, 6, 7}) {
            SCOPED_TRACE(std::to_string(planes) + (logged ? " logged in" : " offline"));
            ProgressScene scene(logged);
            OwnPlanes(planes);
            scene.menu.OpenAndSettle();
            // The button depends on the number of planes alone, while drawing trials also needs a
            // login.
            EXPECT_EQ(scene.menu.Shown(kEntry), planes >= 7);
            EXPECT_EQ(scene.trials().HasStarted(), logged && planes >= 7);
            // A start that was held back must leave no date behind, or the later real start would
            // take the missing set for a current one.
            EXPECT_EQ(PlayerPrefsSafe::HasKey(keys::LastDayTrials), logged && planes >= 7);
        }
    }
}

// Seven owned planes must fill 4 + 5 = 9 slots, so a plane may appear in both sets; it must be
// unique just within one.
TEST(TrialsInMenuTest, TheFirstStartDrawsBothSetsWithDistinctOwnedPlanesAndTheMonthsBalance) {
    ProgressScene scene;  // 15.03.2024, a 31-day month
    OwnPlanes(7);
    // A new month sets the balance to 140 instead of adding to it, so these 33 coupons must
    // disappear.
    PlayerPrefsSafe::SetInt(keys::TrialCoupons, 33);
    scene.menu.OpenAndSettle();
    EXPECT_EQ(ProgressScene::Plain(keys::LastDayTrials), "15.03.2024 00:00:00");
    // TrialId holds the number of the month the general trials were drawn for, here March.
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialId), 3);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons), 140);
    EXPECT_EQ(scene.trials().PlayerPlanes(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    for (bool day : {true, false}) {
        const std::vector<int> planes = StoredPlanes(day);
        EXPECT_EQ(std::set<int>(planes.begin(), planes.end()).size(), planes.size()) << day;
        for (int plane : planes) EXPECT_TRUE(plane >= 0 && plane < 7) << plane;
        for (int slot = 0; slot < static_cast<int>(planes.size()); ++slot) {
            const float reward = PlayerPrefsSafe::GetFloat((day ? keys::DayTrialReward : keys::GeneralTrialReward)[slot]);
            // A day trial pays a flat 5 coupons; a general one pays four for each of March's 31
            // days.
            EXPECT_EQ(reward, day ? 5.0f : 124.0f);
        }
    }
    scene.menu.Click("OnTrialsButtonCLick");
    const std::vector<RowView> rows = scene.Rows(kDayList);
    // Unlike the tasks, trials have no extra row for finishing the whole set.
    ASSERT_EQ(rows.size(), 4u);
    const int kind = PlayerPrefsSafe::GetInt(keys::DayTrialId[0]);
    const float target = PlayerPrefsSafe::GetFloat(keys::DayTrial[0]);
    EXPECT_EQ(rows[0].description, TasksTranslater::DecodeTrials(kind, target, PlaneName(StoredPlanes(true)[0])));
    EXPECT_EQ(rows[0].reward, "5 купонов");
    // The progress shows the target in full digits, while the description shortens it, for
    // instance to thousands.
    EXPECT_EQ(rows[0].progress, "0/" + TasksTranslater::DefaultText(target));
    EXPECT_EQ(scene.Rows(kGeneralList).size(), 5u);
    EXPECT_EQ(scene.menu.Text(kCoupons), "140");
}

TEST(TrialsInMenuTest, TargetsFollowTheNamedPlanesValues) {
    // One start draws nine trials, which may include few of the kinds that depend on the plane, so
    // several seeds are tried.
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        platform::Random::InitState(seed);
        ProgressScene scene(true, "10.04.2024 09:00:00");  // 30 days
        OwnPlanes(9);
        scene.menu.OpenAndSettle();
        for (bool day : {true, false}) {
            const std::vector<int> planes = StoredPlanes(day);
            for (int slot = 0; slot < static_cast<int>(planes.size()); ++slot) {
                const int kind = PlayerPrefsSafe::GetInt((day ? keys::DayTrialId : keys::GeneralTrialId)[slot]);
                const float target = PlayerPrefsSafe::GetFloat((day ? keys::DayTrial : keys::GeneralTrialTask)[slot]);
                // The limits come from the plane stored in the same slot. Computing a target from
                // one plane and then naming another would push it outside them.
                const TrialCatalogue::PlaneValues plane = ValuesOf(planes[static_cast<std::size_t>(slot)]);
                const double base = kind == 0   ? TrialCatalogue::BaseDistance(plane)
                                    : kind == 1 ? TrialCatalogue::BaseScore(plane)
                                    : kind == 2 ? TrialCatalogue::BaseCoins(plane)
                                                : 0.0;
                // Kinds 3 and 4 do not depend on the plane, so there is no base to compare with.
                if (base == 0.0) continue;
                // A general distance is halved: about 15 to 15.75 times the base in a 30-day month.
                const double scale = day ? 1.0 : (kind == 0 ? 15.0 : 30.0);
                // Rounding down and the extra 1 allow for the target being cut to a whole number,
                // also after a distance has been halved.
                EXPECT_GE(target, std::floor(base * scale) - 1.0) << "kind " << kind;
                EXPECT_LE(target, base * scale * 1.05) << "kind " << kind;
            }
        }
    }
}

// 2023 is not a leap year, so February has 28 days and pays 28 * 4 coupons.
TEST(TrialsInMenuTest, FebruaryOfACommonYearPays112) {
    ProgressScene scene(true, "10.02.2023 09:00:00");
    OwnPlanes(7);
    scene.menu.OpenAndSettle();
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::GeneralTrialReward[slot]), 112.0f);
}

TEST(TrialsInMenuTest, DoneTrialsPayTheirCouponsOnceHoweverOftenTheScreenOpens) {
    ProgressScene scene;
    OwnPlanes(7);
    // Today's date and month 3 make both stored sets current, so the start loads them and leaves
    // the 10 coupons alone.
    PlayerPrefsSafe::SetDate(keys::LastDayTrials, "15.03.2024 00:00:00");
    PlayerPrefsSafe::SetInt(keys::TrialId, 3);
    PlayerPrefsSafe::SetInt(keys::TrialCoupons, 10);
    // Slots 0 and 1 have reached their 10 flights and slots 2 and 3 stand at 3.
    for (int slot = 0; slot < 4; ++slot) StoreTrial(true, slot, slot, 10.0f, slot < 2 ? 10.0f : 3.0f, 5.0f);
    // Planes 2 to 6 are owned and distinct, so the set is valid and is kept. Slot 4 is one flight
    // past its target.
    for (int slot = 0; slot < 5; ++slot) StoreTrial(false, slot, slot + 2, 300.0f, slot == 4 ? 301.0f : 0.0f, 124.0f);
    scene.menu.OpenAndSettle();
    for (int open = 0; open < 3; ++open) {
        SCOPED_TRACE(open);
        scene.menu.Click("OnTrialsButtonCLick");
        // Two day trials at 5 and one general trial at 124 bring 10 to 144. The same sum on later
        // openings shows that nothing is paid twice.
        EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons), 10 + 5 + 5 + 124);
        EXPECT_EQ(scene.menu.Text(kCoupons), "144");
        const std::vector<RowView> day = scene.Rows(kDayList);
        ASSERT_EQ(day.size(), 4u);
        EXPECT_EQ(day[0].description, "Выполнено!");
        EXPECT_EQ(day[0].reward, "Получена!");
        EXPECT_EQ(day[0].colour, art::Palette::kDone);
        EXPECT_EQ(day[2].progress, "3/10");
        EXPECT_EQ(day[2].description, "Устроить 10 вылетов на " + PlaneName(2));
        // 301 flights are shown capped at the target.
        EXPECT_EQ(scene.Rows(kGeneralList)[4].progress, "300/300");
        scene.menu.Click("OnTrialsEscapeButtonClick");
    }
}

// On the last day of a month the day and general sets end at the same midnight. This is the edge
// where counting whole days left gives zero and the hours alone must carry the countdown.
TEST(TrialsInMenuTest, TheGeneralCountdownOnTheLastDayAt1800ShowsSixHours) {
    ProgressScene scene(true, "31.03.2024 18:00:00");
    OwnPlanes(7);
    scene.menu.OpenAndSettle();
    EXPECT_NEAR(TrialsInMenu::TimeToTheEndOfTrial(), 6.0f * 3600.0f, 0.1f);  // two frames have run
    scene.menu.Click("OnTrialsButtonCLick");
    scene.menu.Click("OnGeneralTrialsButtonClicked");
    // A few frames have already passed since 18:00, yet six full hours are expected, so the
    // remainder is not cut down to five.
    EXPECT_EQ(scene.menu.Text(kCountdown), "До конца 6 Ч");
    // General trials can't be renewed early, so their tab never offers the button here.
    EXPECT_FALSE(scene.menu.Shown(kReloadButton));
    scene.menu.Click("OnDayTrialsButtonClicked");
    EXPECT_EQ(scene.menu.Text(kCountdown), "До обновления 6 Ч");
}

TEST(TrialsInMenuTest, ANewMonthRenewsTheGeneralTrialsAndResetsTheCouponsTo140) {
    ProgressScene scene(true, "31.03.2024 23:59:50");
    OwnPlanes(7);
    scene.menu.OpenAndSettle();
    // More than 140, to show that the new month also takes surplus coupons away.
    PlayerPrefsSafe::SetInt(keys::TrialCoupons, 500);
    scene.menu.Click("OnTrialsButtonCLick");
    scene.menu.Click("OnGeneralTrialsButtonClicked");
    // A finished and paid slot gives the renewal something to clear in both places.
    StoreFloat(keys::CompletedGeneralTrial, 0, PlayerPrefsSafe::GetFloat(keys::GeneralTrialTask[0]));
    PlayerPrefsSafe::SetBool(keys::IsGeneralTrialCompleted[0], true);
    // Eleven seconds from 23:59:50 reach the first of April while the general tab is open.
    scene.RunOnline(11.0);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialId), 4);
    EXPECT_EQ(scene.trials().TrialId(), 4);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons), 140);
    // The text must follow the reset without the panel being reopened.
    EXPECT_EQ(scene.menu.Text(kCoupons), "140");
    EXPECT_EQ(StoredFloat(keys::CompletedGeneralTrial, 0), 0.0f);
    EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::IsGeneralTrialCompleted[0]));
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::GeneralTrialReward[0]), 120.0f);  // April: 30 days
    EXPECT_EQ(scene.Rows(kGeneralList).size(), 5u);
}

// TrialId carries a month number and no year, so a set stored with 3 counts as current in any
// March. Neither the 77 coupons nor the progress of 12 may be reset.
TEST(TrialsInMenuTest, ALaterYearInTheSameMonthKeepsTheStoredGeneralTrials) {
    ProgressScene scene(true, "15.03.2025 12:00:00");
    OwnPlanes(7);
    PlayerPrefsSafe::SetInt(keys::TrialId, 3);
    PlayerPrefsSafe::SetInt(keys::TrialCoupons, 77);
    for (int slot = 0; slot < 5; ++slot) StoreTrial(false, slot, slot, 300.0f, 12.0f, 124.0f);
    scene.menu.OpenAndSettle();
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons), 77);
    EXPECT_EQ(StoredFloat(keys::CompletedGeneralTrial, 3), 12.0f);
    EXPECT_EQ(scene.trials().CurrentGeneralTrials(), (std::array<int, 5>{4, 4, 4, 4, 4}));
}

TEST(TrialsInMenuTest, APlaneIdOutsideTheCatalogueRenewsItsSetAndKeepsTheMonth) {
    ProgressScene scene(true, "15.03.2025 12:00:00");
    OwnPlanes(7);
    PlayerPrefsSafe::SetInt(keys::TrialId, 3);
    PlayerPrefsSafe::SetInt(keys::TrialCoupons, 77);
    PlayerPrefsSafe::SetDate(keys::LastDayTrials, "15.03.2025 00:00:00");
    for (int slot = 0; slot < 4; ++slot) StoreTrial(true, slot, slot, 300.0f, 12.0f, 5.0f);
    for (int slot = 0; slot < 5; ++slot) StoreTrial(false, slot, slot, 300.0f, 12.0f, 124.0f);
    // Overwrites slot 2, which was valid a moment ago, with an id above the catalogue; the general
    // set gets one below zero. Both ends of the range are covered, and either would be a bad index
    // when the plane is looked up.
    StoreTrial(true, 2, 999, 300.0f, 12.0f, 5.0f);  // e.g. a cloud record from a larger catalogue
    StoreTrial(false, 4, -3, 300.0f, 12.0f, 124.0f);
    scene.menu.OpenAndSettle();
    for (bool day : {true, false}) {
        SCOPED_TRACE(day ? "day" : "general");
        const std::vector<int> planes = StoredPlanes(day);
        EXPECT_EQ(std::set<int>(planes.begin(), planes.end()).size(), planes.size());
        for (int plane : planes) EXPECT_TRUE(StoredOwned(plane)) << plane;
        // Slot 0 itself was valid and had progress 12. Its return to 0 shows that one bad id makes
        // the whole set be drawn again, not just the slot holding it.
        EXPECT_EQ(StoredFloat(day ? keys::CompletedDayTrial : keys::CompletedGeneralTrial, 0), 0.0f);
    }
    // This redraw is a repair within the same month, so the balance stays at 77 and is not set to
    // 140.
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons), 77);
    EXPECT_EQ(ProgressScene::Plain(keys::LastDayTrials), "15.03.2025 00:00:00");
}

TEST(TrialsInMenuTest, TheDayTrialsRenewAtMidnight) {
    ProgressScene scene(true, "15.03.2024 23:59:58");
    OwnPlanes(7);
    scene.menu.OpenAndSettle();
    scene.menu.Click("OnTrialsButtonCLick");
    // Marks today's early renewal as used. The midnight renewal must clear this, which is what
    // brings the button back for the new day.
    PlayerPrefsSafe::SetBool(keys::IsDayTrialsReloaded, true);
    scene.RunOnline(3.0);
    EXPECT_EQ(ProgressScene::Plain(keys::LastDayTrials), "16.03.2024 00:00:00");
    EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::IsDayTrialsReloaded));
    EXPECT_TRUE(scene.menu.Shown(kReloadButton));
}

// Covers one confirmed renewal and a second attempt on the same day.
TEST(TrialsInMenuTest, TheFreeEarlyRenewalWorksOnceADayAndNotAfterAPayout) {
    ProgressScene scene;
    OwnPlanes(10);
    scene.menu.OpenAndSettle();
    scene.menu.Click("OnTrialsButtonCLick");
    ASSERT_TRUE(scene.menu.Shown(kReloadButton));
    const int coupons = PlayerPrefsSafe::GetInt(keys::TrialCoupons);
    // Targets are compared instead of kinds, because a redraw may well repeat a kind but hardly
    // all four amounts.
    std::vector<float> before;
    for (int slot = 0; slot < 4; ++slot) before.push_back(PlayerPrefsSafe::GetFloat(keys::DayTrial[slot]));
    scene.menu.Click("CreateReloadTrialsBg");
    ASSERT_TRUE(scene.menu.Shown(kReloadPanel));
    EXPECT_EQ(scene.menu.Text(std::string(kReloadPanel) + "/Window/Question"),
              "Вы хотите обновить ежедневные испытания? Таймер обновления испытаний не сбросится.");
    // The trials screen's confirm handler has the same name as the one on the tasks screen.
    scene.menu.Click("OnReloadTasksButtonClicked");
    EXPECT_FALSE(scene.menu.Shown(kReloadPanel));
    EXPECT_TRUE(PlayerPrefsSafe::GetBool(keys::IsDayTrialsReloaded));
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons), coupons);  // free
    std::vector<float> after;
    for (int slot = 0; slot < 4; ++slot) after.push_back(PlayerPrefsSafe::GetFloat(keys::DayTrial[slot]));
    EXPECT_NE(after, before);
    EXPECT_FALSE(scene.menu.Shown(kReloadButton));
    // A second confirmation the same day changes nothing.
    scene.trials().OnReloadTasksButtonClicked();
    std::vector<float> again;
    for (int slot = 0; slot < 4; ++slot) again.push_back(PlayerPrefsSafe::GetFloat(keys::DayTrial[slot]));
    EXPECT_EQ(again, after);
}

TEST(TrialsInMenuTest, TheEarlyRenewalIsHiddenOnceADayTrialIsPaid) {
    ProgressScene scene;
    OwnPlanes(7);
    PlayerPrefsSafe::SetDate(keys::LastDayTrials, "15.03.2024 00:00:00");
    // Slot 0 is finished and gets paid when the panel opens, and that payout is what rules out a
    // renewal.
    for (int slot = 0; slot < 4; ++slot) StoreTrial(true, slot, slot, 10.0f, slot == 0 ? 10.0f : 0.0f, 5.0f);
    scene.menu.OpenAndSettle();
    scene.menu.Click("OnTrialsButtonCLick");
    EXPECT_FALSE(scene.menu.Shown(kReloadButton));
    scene.trials().OnReloadTasksButtonClicked();
    // Slot 1 keeping its stored target of 10 shows that the direct call did not redraw the set.
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::DayTrial[1]), 10.0f);
}

}  // namespace
}  // namespace propwash::test
