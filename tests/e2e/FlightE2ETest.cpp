// A whole flight played by the built game in headless mode, from the command line to the crash,
// and the saved state it leaves.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/rules/FormatNumsHelper.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TemporaryDirectory.h"

using propwash::testing::TemporaryDirectory;

namespace propwash::test {
namespace {

// Each test drives the game as a separate process and sees only its exit status, its output and
// its saved values. The runs of one test share a data directory, so a later run can read what an
// earlier one saved.
class FlightE2E : public ::testing::Test {
protected:
    using Outcome = propwash::testing::GameRun;

    void SetUp() override {
        // A missing binary skips the test instead of failing it, so the suite can run without the
        // game being built.
        if (!std::filesystem::exists(Binary())) GTEST_SKIP() << "the game is not built: " << Binary();
    }

    static std::filesystem::path Binary() { return propwash::testing::GameBinary(); }

    // Runs the game with these arguments and a script on standard input; no shell in between.
    Outcome Run(std::vector<std::string> arguments, const std::string& script = "") {
        return propwash::testing::RunGame(std::move(arguments), script, directory.Path());
    }
    // Flights and prefs calls must get this same path, or the saved values would be looked up in a
    // different store.
    std::string DataDir() const { return (directory.Path() / "data").string(); }

    // A saved value through `propwash prefs get`.
    nlohmann::json Saved(const std::string& key, const std::string& type) {
        const Outcome outcome = Run({"prefs", "--data", DataDir(), "get", key, type});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // With exceptions turned off, output that is not JSON gives a discarded value here instead
        // of throwing.
        return nlohmann::json::parse(outcome.out, nullptr, false);
    }


    static std::vector<nlohmann::json> Lines(const std::string& out) { return propwash::testing::JsonLines(out); }

    // Returns the first label with that path. A missing label is recorded as a failure, so it
    // cannot pass for a label whose text is empty, which is what the end of the flight expects of
    // the score.
    static std::string LabelText(const nlohmann::json& dump, const std::string& path) {
        for (const auto& label : dump["labels"]) {
            if (label["path"] == path) return label["text"];
        }
        ADD_FAILURE() << "no label " << path;
        return {};
    }

    // GoogleTest builds a new fixture for each test, so every test starts with a directory of its
    // own and no earlier saves.
    TemporaryDirectory directory;
};

TEST_F(FlightE2E, AFlightFromStartToCrashLeavesConsistentSavedValues) {
    // Done in a process of its own before the flight, so the switch is already stored when the
    // game starts.
    const Outcome switchOn = Run({"prefs", "--data", DataDir(), "set", "isRecordingStatistics", "bool", "true"});
    ASSERT_EQ(switchOn.status, 0) << switchOn.err;

    // The autopilot flies a while, then the plane is left to sink and rest on the bottom of the band
    // until the traffic hits it.
    const std::string script =
        "autopilot on\n"
        "wait 20\n"
        "dump\n"
        "autopilot off\n"
        "wait 120\n"
        "dump\n";
    // The seed fixes the random choices for the run. The plane id 3 is also the ending of the
    // per-plane keys read below, such as experience3 and totalGames3.
    const Outcome flight = Run({"--headless", "--scene", "2", "--plane", "3", "--seed", "4", "--data", DataDir()}, script);
    ASSERT_EQ(flight.status, 0) << flight.err;
    const std::vector<nlohmann::json> dumps = Lines(flight.out);
    // One JSON line for each dump command: the first in mid-flight, the second after the crash.
    ASSERT_EQ(dumps.size(), 2u) << flight.out;

    const std::string flying = LabelText(dumps[0], "Canvas/Hud/ScoreText");
    EXPECT_NE(flying.find(" | "), std::string::npos) << flying;
    EXPECT_NE(flying.find("Км/ч"), std::string::npos) << flying;

    const nlohmann::json& end = dumps[1];
    const std::string results = LabelText(end, "Canvas/ScoreTable/Window/ResultsText");
    // rfind from position 0 tests for a prefix. The later checks rely on a finished flight, so the
    // test stops here if the results are not shown.
    ASSERT_EQ(results.rfind("Очки: ", 0), 0u) << "the flight did not end: " << results;
    EXPECT_EQ(LabelText(end, "Canvas/Hud/ScoreText"), "");
    // The order of the buttons does not matter: both ways out must be present somewhere, and the
    // pause button must be gone.
    bool restart = false;
    bool toMenu = false;
    for (const auto& button : end["buttons"]) {
        restart = restart || button["handler"] == "Restart";
        toMenu = toMenu || button["handler"] == "ToMenu";
        EXPECT_NE(button["handler"], "OnPauseButtonClick");
    }
    EXPECT_TRUE(restart && toMenu);

    const float money = Saved("money", "float")["value"];
    const float record = Saved("record", "float")["value"];
    const float experience = Saved("experience3", "float")["value"];
    EXPECT_GT(money, 0.0f);
    EXPECT_GT(experience, 0.0f);
    // The result text shows what was saved: a first flight's coins are all the player has.
    EXPECT_NE(results.find("Получено: " + FormatNumsHelper::FormatNum(money) + " монет"), std::string::npos) << results;
    EXPECT_NE(results.find("Итого: " + FormatNumsHelper::FormatNum(money) + " монет"), std::string::npos) << results;
    EXPECT_NE(results.find("Очки: " + FormatNumsHelper::FormatNum(record) + "\n"), std::string::npos) << results;
    EXPECT_NE(results.find("Расстояние: " + FormatNumsHelper::FormatNum(experience) + " м"), std::string::npos)
        << results;
    // A first flight's score is both the record and a level-1 coin conversion.
    EXPECT_NEAR(money, record / 50.0f * 101.0f / 100.0f, 0.01f);

    EXPECT_EQ(Saved("totalGames3", "float")["value"], 1.0);
    EXPECT_EQ(Saved("totalGamesPlayer", "float")["value"], 1.0);
    // After a single flight the total, the best and the plane's experience are all the same
    // distance.
    EXPECT_FLOAT_EQ(Saved("totalDistance3", "float")["value"], experience);
    EXPECT_FLOAT_EQ(Saved("topDistancePlayer", "float")["value"], experience);
    EXPECT_FLOAT_EQ(Saved("totalScorePlayer", "float")["value"], record);
    EXPECT_FLOAT_EQ(Saved("topScore3", "float")["value"], record);
    EXPECT_FLOAT_EQ(Saved("totalMoney3", "float")["value"], money);
    // The autopilot stretch alone lasts 20 seconds, so the whole flight must be longer.
    EXPECT_GT(Saved("totalTime3", "float")["value"].get<float>(), 20.0f);
    EXPECT_GT(Saved("bypassedPlanes3", "float")["value"].get<float>(), 5.0f);
    EXPECT_EQ(Saved("antiCheatTriggers", "int")["value"], 0);
}

TEST_F(FlightE2E, WithoutAPlaneTheFlightDoesNotStart) {
    const Outcome outcome = Run({"--headless", "--scene", "2", "--data", DataDir()}, "dump\n");
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    // The script asks for a dump, so empty output shows that the game stopped before it ran any
    // command.
    EXPECT_TRUE(outcome.out.empty());
    EXPECT_NE(outcome.err.find("--plane"), std::string::npos) << outcome.err;
}

TEST_F(FlightE2E, AnUnknownPlaneIsAnError) {
    const Outcome outcome = Run({"--headless", "--scene", "2", "--plane", "4000", "--data", DataDir()}, "dump\n");
    // The same status as for a missing plane, so the message is what tells the two errors apart,
    // and it must name the id.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("unknown plane id 4000"), std::string::npos) << outcome.err;
}

}  // namespace
}  // namespace propwash::test
