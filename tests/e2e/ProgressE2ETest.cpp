// The tasks and trials screens played by the built game in headless mode against the embedded
// backend, logged in as a guest, with the device clock set: the sets renew at midnight and on
// Monday, a completed task pays once, and the trials appear at the seventh plane.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/GameProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/TimeZoneForTest.h"


namespace propwash::test {
namespace {

using nlohmann::json;

// Play puts this in front of each script, so a test's own commands start only after the guest
// login has been clicked and ten frames have passed for it to settle.
constexpr const char* kLogIn =
    "frames 3\n"
    "click OnPlayAsGuestButtonClicked\n"
    "frames 10\n";

// Each test gets a fresh fixture and so an empty data directory, but every Run inside one test
// shares that directory. Tests rely on this: one Play creates a save, Saved and Store read or edit
// it through the game's own prefs command between runs, and a later Play loads the result.
// Assertions use either the JSON lines a run dumped or the values it left on disk.
class ProgressE2E : public ::testing::Test {
protected:
    using Outcome = propwash::testing::GameRun;

    void SetUp() override {
        // GTEST_SKIP returns from SetUp and GoogleTest then leaves out the test body, so a missing
        // binary gives a skipped test and not a failed launch.
        if (!std::filesystem::exists(Binary())) GTEST_SKIP() << "the game is not built: " << Binary();
    }

    static std::filesystem::path Binary() { return propwash::testing::GameBinary(); }

    // Runs the game with these arguments and the script on its standard input; no shell in between.
    Outcome Run(std::vector<std::string> arguments, const std::string& script = "") {
        return propwash::testing::RunGame(std::move(arguments), script, directory.Path());
    }

    // A headless game at that clock on this test's data directory, logged in as a guest first.
    std::vector<json> Play(const std::string& clock, const std::string& script) {
        // The seed is fixed so that drawn tasks and trials repeat between runs; only the clock and
        // the script vary from call to call.
        const Outcome run = Run({"--headless", "--embedded", "--seed", "5", "--data", DataDir(), "--clock", clock},
                                std::string(kLogIn) + script);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. Callers therefore check the number of dumps before indexing into them.
        EXPECT_EQ(run.status, 0) << run.err;
        return Lines(run.out);
    }

    std::string DataDir() const { return (directory.Path() / "data").string(); }

    json Saved(const std::string& key, const std::string& type) {
        const Outcome outcome = Run({"prefs", "--data", DataDir(), "get", key, type});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // Parsing runs with exceptions off, so malformed output gives a discarded value instead of
        // a parse error. An object without "value" yields null, which equals none of the expected
        // numbers or strings.
        return json::parse(outcome.out, nullptr, false)["value"];
    }
    void Store(const std::string& key, const std::string& type, const std::string& value) {
        const Outcome outcome = Run({"prefs", "--data", DataDir(), "set", key, type, value});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
    }
    // Changes made to the device's store after the last cloud save: the cloud still holds this
    // device's own last record, so the next login keeps the device's save without asking. The player has opened the
    // winter hangar, so the menu that opens on the kept save shows no New Year gift over its buttons.
    void KeepOnTheDevice(const std::string& savedAt) {
        Store("playerEmail", "string", "guest");
        Store("lastOfflineSave", "string", savedAt);
        Store("numberOfNewYear", "int", "2");
    }

    static std::vector<nlohmann::json> Lines(const std::string& out) { return propwash::testing::JsonLines(out); }
    static std::string Text(const json& dump, const std::string& path) {
        for (const auto& label : dump["labels"]) {
            if (label["path"] == path) return label["text"];
        }
        // The placeholder carries the path, so a failed comparison names the label that was not on
        // screen.
        return "<no label " + path + ">";
    }
    static bool HasButton(const json& dump, const std::string& handler) {
        for (const auto& button : dump["buttons"]) {
            if (button["handler"] == handler) return true;
        }
        return false;
    }
    // Collects the description of each progress row under one list, in dump order; the tests use
    // the size of the result as the number of rows shown.
    static std::vector<std::string> Descriptions(const json& dump, const std::string& list) {
        std::vector<std::string> found;
        for (const auto& label : dump["labels"]) {
            const std::string path = label["path"];
            // rfind with position 0 is a prefix test. The length check must come before substr:
            // "/Description" has 12 characters, and a shorter path would make size() - 12 wrap
            // around.
            if (path.rfind(list + "/ProgressRow", 0) == 0 && path.size() > 12 &&
                path.substr(path.size() - 12) == "/Description") {
                found.push_back(label["text"]);
            }
        }
        return found;
    }

    // In POSIX notation the sign is reversed, so this is three hours ahead of UTC. As a member it
    // is in place before the test body launches any game, which keeps the midnights below
    // independent of the host's zone.
    propwash::testing::TimeZoneForTest zone{"MSK-3"};
    propwash::testing::TemporaryDirectory directory;
};

constexpr const char* kTasks = "Canvas/TasksPanel/Window";

TEST_F(ProgressE2E, TheDaySetRenewsAtMidnightWithoutARestart) {
    // The wait crosses midnight inside one process: 23:58:30 plus 100 seconds is 00:00:10 on the
    // 16th.
    const std::vector<json> dumps = Play("15.03.2024 23:58:30",
                                         "key escape\n"  // the changelog of a first start
                                         "click OnTasksButtonCLick\n"
                                         "frames 2\n"
                                         "dump\n"
                                         "wait 100\n"
                                         "dump\n");
    ASSERT_EQ(dumps.size(), 2u);
    // 90 seconds are left, shown as 2 minutes.
    EXPECT_EQ(Text(dumps[0], std::string(kTasks) + "/TimeToUpdateText"), "До обновления 2 М");
    EXPECT_EQ(Descriptions(dumps[0], std::string(kTasks) + "/DayTasks").size(), 5u);
    const std::string after = Text(dumps[1], std::string(kTasks) + "/TimeToUpdateText");
    // Only the beginning is compared, so text after the hours may vary.
    EXPECT_EQ(after.rfind("До обновления 24 Ч", 0), 0u) << after;
    EXPECT_EQ(Descriptions(dumps[1], std::string(kTasks) + "/DayTasks").size(), 5u);
    EXPECT_EQ(Saved("lastDayTasks", "string"), "16.03.2024 00:00:00");
    // The 16th is a Saturday, so the week's start stays at Monday the 11th while the day's start
    // moves on.
    EXPECT_EQ(Saved("lastWeekTasks", "string"), "11.03.2024 00:00:00");
}

TEST_F(ProgressE2E, TheWeekSetRenewsOnMonday) {
    // The clock jump leads to 23:59:45, hence 15 seconds in the second dump; the 20-second wait
    // then ends about 5 seconds into Monday.
    const std::vector<json> dumps = Play("17.03.2024 23:59:00",  // a Sunday
                                         "key escape\n"
                                         "click OnTasksButtonCLick\n"
                                         "click OnWeekTasksButtonClicked\n"
                                         "frames 2\n"
                                         "dump\n"
                                         "clock +45\n"  // the device clock jumps ahead
                                         "frames 12\n"
                                         "dump\n"
                                         "wait 20\n"
                                         "dump\n");
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ(Text(dumps[0], std::string(kTasks) + "/TimeToUpdateText"), "До обновления 60 С");
    EXPECT_EQ(Text(dumps[1], std::string(kTasks) + "/TimeToUpdateText"), "До обновления 15 С");
    EXPECT_EQ(Text(dumps[2], std::string(kTasks) + "/TimeToUpdateText"), "До обновления 7 Д");
    EXPECT_EQ(Saved("lastWeekTasks", "string"), "18.03.2024 00:00:00");
    EXPECT_EQ(Descriptions(dumps[2], std::string(kTasks) + "/WeekTasks").size(), 5u);
}

TEST_F(ProgressE2E, ACompletedTaskPaysItsCoinsAndFreeOpeningOnce) {
    // This first run creates the day set, so there is a reward to read and a save to edit.
    Play("15.03.2024 12:00:00", "key escape\n");
    const float reward = Saved("dayReward0", "float").get<float>();
    // With a zero reward the later money check would pass even if nothing had been paid.
    ASSERT_GT(reward, 0.0f);
    // Starting from zero lets the balance be compared with the reward directly.
    ASSERT_EQ(Saved("money", "float"), 0.0);
    // The first task's progress reaches its target on the device.
    Store("completedDayTask0", "float", "1000000");
    KeepOnTheDevice("15.03.2024 12:19:00");
    // The panel is opened, closed and opened again, so a payment repeated on opening would show as
    // twice the reward.
    const std::vector<json> dumps = Play("15.03.2024 12:20:00",
                                         "frames 1\n"
                                         "frames 10\n"
                                         "click OnTasksButtonCLick\n"
                                         "click OnTasksEscapeButtonClick\n"
                                         "click OnTasksButtonCLick\n"
                                         "frames 2\n"
                                         "dump\n");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(Text(dumps[0], std::string(kTasks) + "/DayTasks/ProgressRow[0]/Description"), "Выполнено!");
    EXPECT_EQ(Text(dumps[0], std::string(kTasks) + "/DayTasks/ProgressRow[0]/Reward"), "Получена!");
    EXPECT_FLOAT_EQ(Saved("money", "float").get<float>(), reward);
    EXPECT_EQ(Saved("recievedReward1", "int"), 1);
    EXPECT_EQ(Saved("isDayTaskCompleted0", "bool"), true);
    // The next login takes the cloud's record, which knows the task is paid.
    Play("15.03.2024 12:40:00", "click OnTasksButtonCLick\nframes 2\n");
    EXPECT_FLOAT_EQ(Saved("money", "float").get<float>(), reward);
    EXPECT_EQ(Saved("recievedReward1", "int"), 1);
}

TEST_F(ProgressE2E, TheTrialsAppearAtTheSeventhPlane) {
    Play("15.03.2024 12:00:00", "key escape\n");
    // These five make six planes in all, one short of the seventh; isPlaneBuyed6 below supplies
    // it.
    for (int id = 1; id <= 5; ++id) Store("isPlaneBuyed" + std::to_string(id), "bool", "true");
    KeepOnTheDevice("15.03.2024 12:19:00");
    std::vector<json> dumps = Play("15.03.2024 12:20:00", "frames 10\ndump\n");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_FALSE(HasButton(dumps[0], "OnTrialsButtonCLick"));  // six planes
    EXPECT_EQ(Saved("trialId", "int"), 0);  // nothing drawn

    Store("isPlaneBuyed6", "bool", "true");
    KeepOnTheDevice("15.03.2024 12:39:00");
    dumps = Play("15.03.2024 12:40:00",
                 "frames 1\n"
                 "frames 10\n"
                 "click OnTrialsButtonCLick\n"
                 "frames 2\n"
                 "dump\n"
                 "click OnGeneralTrialsButtonClicked\n"
                 "frames 2\n"
                 "dump\n");
    ASSERT_EQ(dumps.size(), 2u);
    const std::string trials = "Canvas/TrialsPanel/Window";
    EXPECT_EQ(Descriptions(dumps[0], trials + "/DayTrials").size(), 4u);
    EXPECT_EQ(Text(dumps[0], trials + "/Coupons/CouponsText"), "140");
    EXPECT_EQ(Text(dumps[0], trials + "/DayTrials/ProgressRow[0]/Reward"), "5 купонов");
    EXPECT_EQ(Descriptions(dumps[1], trials + "/GeneralTrials").size(), 5u);
    EXPECT_EQ(Text(dumps[1], trials + "/GeneralTrials/ProgressRow[0]/Reward"), "124 купонов");
    // From 12:40 on the 15th to midnight on April 1 is 16 days, 11 hours and 20 minutes, shown as
    // 16 days.
    EXPECT_EQ(Text(dumps[1], trials + "/TimeToUpdateText"), "До конца 16 Д");
    // The id was 0 before any drawing and is now 3 in March; the month-end test expects 4 once
    // April begins.
    EXPECT_EQ(Saved("trialId", "int"), 3);
}

TEST_F(ProgressE2E, TheMonthlyTrialsRenewAtTheMonthsEnd) {
    Play("31.03.2024 23:50:00", "key escape\n");
    // All six are stored at once, so the next login already has the seven planes that bring up the
    // trials.
    for (int id = 1; id <= 6; ++id) Store("isPlaneBuyed" + std::to_string(id), "bool", "true");
    KeepOnTheDevice("31.03.2024 23:57:30");
    // The trials are drawn with 60 seconds of March left, and the 70-second wait ends at 00:00:10
    // on April 1 with the panel still open.
    const std::vector<json> dumps = Play("31.03.2024 23:59:00",
                                         "frames 1\n"
                                         "frames 10\n"
                                         "click OnTrialsButtonCLick\n"
                                         "click OnGeneralTrialsButtonClicked\n"
                                         "frames 2\n"
                                         "dump\n"
                                         "wait 70\n"
                                         "dump\n");
    ASSERT_EQ(dumps.size(), 2u);
    const std::string trials = "Canvas/TrialsPanel/Window";
    EXPECT_EQ(Text(dumps[0], trials + "/TimeToUpdateText"), "До конца 60 С");
    // The reward follows the month's length: 31 days at 4 coupons gives 124, and April's 30 days
    // give 120.
    EXPECT_EQ(Text(dumps[0], trials + "/GeneralTrials/ProgressRow[0]/Reward"), "124 купонов");
    // April: 30 days.
    EXPECT_EQ(Text(dumps[1], trials + "/GeneralTrials/ProgressRow[0]/Reward"), "120 купонов");
    EXPECT_EQ(Descriptions(dumps[1], trials + "/GeneralTrials").size(), 5u);
    EXPECT_EQ(Saved("trialId", "int"), 4);
    // The same 140 that the panel shows after a first drawing; a renewal that added another 140
    // would leave 280.
    EXPECT_EQ(Saved("trialCoupons", "int"), 140);
}

}  // namespace
}  // namespace propwash::test
