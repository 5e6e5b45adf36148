// The offline loop played by the built game in headless mode: the menu, the settings, a plane chosen
// from the list, a flight to its crash and back to a menu that shows the new money and statistics.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/content/PlaneCatalogue.h"
#include "game/rules/FormatNumsHelper.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TemporaryDirectory.h"

using propwash::testing::TemporaryDirectory;

namespace propwash::test {
namespace {

class MenuLoopE2E : public ::testing::Test {
protected:
    using Outcome = propwash::testing::GameRun;

    void SetUp() override {
        if (!std::filesystem::exists(Binary())) GTEST_SKIP() << "the game is not built: " << Binary();
    }

    static std::filesystem::path Binary() { return propwash::testing::GameBinary(); }

    // Runs the game with these arguments, the script on its standard input; no shell in between.
    Outcome Run(std::vector<std::string> arguments, const std::string& script = "") {
        return propwash::testing::RunGame(std::move(arguments), script, directory.Path());
    }
    std::string DataDir() const { return (directory.Path() / "data").string(); }

    nlohmann::json Saved(const std::string& key, const std::string& type) {
        const Outcome outcome = Run({"prefs", "--data", DataDir(), "get", key, type});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return nlohmann::json::parse(outcome.out, nullptr, false)["value"];
    }

    static std::vector<nlohmann::json> Lines(const std::string& out) { return propwash::testing::JsonLines(out); }
    static std::string LabelText(const nlohmann::json& dump, const std::string& path) {
        for (const auto& label : dump["labels"]) {
            if (label["path"] == path) return label["text"];
        }
        return "<no label " + path + ">";
    }
    static bool HasLabel(const nlohmann::json& dump, const std::string& text) {
        for (const auto& label : dump["labels"]) {
            if (label["text"] == text) return true;
        }
        return false;
    }

    TemporaryDirectory directory;
};

TEST_F(MenuLoopE2E, AFlightChosenInTheMenuComesBackAsMoneyExperienceAndStatistics) {
    PlaneCatalogue catalogue;
    ASSERT_TRUE(catalogue.LoadFromFile()) << catalogue.Error();
    const std::string planeName = catalogue.Planes()[3].name;
    // The player already owns plane 3: its card is the second of the list.
    const Outcome owned = Run({"prefs", "--data", DataDir(), "set", "isPlaneBuyed3", "bool", "true"});
    ASSERT_EQ(owned.status, 0) << owned.err;

    const std::string script =
        "frames 3\n"
        "click OnChangelogEscapeButtonClick\n"  // a first start shows what is new
        "click OnSettingsButtonCLick\n"
        "dump\n"  // 0: a fresh store records nothing
        "click ChangeRecordStatistics\n"
        "dump\n"  // 1
        "click OnSettingsEscapeButtonClick\n"
        "frames 2\n"
        "click OnPlaneFrameButtonClick 1\n"
        "frames 2\n"
        "dump\n"  // 2: plane 3 selected
        "click OnPlayButtonClick\n"
        "frames 2\n"
        "wait 120\n"  // no one steers: the traffic hits the plane resting at the bottom
        "dump\n"      // 3: the result panel
        "click ToMenu\n"
        "frames 3\n"
        "dump\n"  // 4: the menu again
        "click OnStatisticsButtonCLick\n"
        "dump\n"  // 5: the player tab
        "click OnPlaneStatisticsButtonClicked\n"
        "frames 1\n"
        "dump\n";  // 6: the plane tab
    // Straight into the menu, offline: a login would put the cloud's state over the plane stored above.
    const Outcome run = Run({"--headless", "--scene", "1", "--seed", "4", "--data", DataDir(), "--clock",
                             "15.03.2024 12:00:00"},
                            script);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<nlohmann::json> dumps = Lines(run.out);
    ASSERT_EQ(dumps.size(), 7u) << run.out;

    const std::string recording = "Canvas/SettingsPanel/Window/RecordingButton/Text";
    EXPECT_EQ(dumps[0]["scene"], 1);
    EXPECT_EQ(LabelText(dumps[0], recording), "Запись статистики: выкл.");
    EXPECT_EQ(LabelText(dumps[1], recording), "Запись статистики: вкл.");
    EXPECT_EQ(LabelText(dumps[2], "Canvas/PlaneView/NamePlate/PlaneName"), planeName);
    EXPECT_EQ(LabelText(dumps[2], "Canvas/TopBar/MoneyText"), "0");

    ASSERT_EQ(dumps[3]["scene"], 2);
    const std::string results = LabelText(dumps[3], "Canvas/ScoreTable/Window/ResultsText");
    ASSERT_EQ(results.rfind("Очки: ", 0), 0u) << "the flight did not end: " << results;

    const float money = Saved("money", "float");
    const float record = Saved("record", "float");
    const float experience = Saved("experience3", "float");
    ASSERT_GT(money, 0.0f);
    ASSERT_GT(experience, 0.0f);
    EXPECT_EQ(Saved("idPlayerPlane", "int"), 3);
    EXPECT_EQ(Saved("isRecordingStatistics", "bool"), true);

    const nlohmann::json& menu = dumps[4];
    ASSERT_EQ(menu["scene"], 1);
    EXPECT_EQ(LabelText(menu, "Canvas/TopBar/MoneyText"), FormatNumsHelper::FormatNum(money));
    EXPECT_EQ(LabelText(menu, "Canvas/PlaneView/NamePlate/PlaneName"), planeName);
    EXPECT_EQ(LabelText(menu, "Canvas/MenuButtons/StatsButtons/StatisticsButton/Text"), "Статистика");
    // The level shown is the one the saved experience gives.
    EXPECT_EQ(LabelText(menu, "Canvas/PlaneView/LevelButton/Text"),
              std::to_string(static_cast<int>(Saved("planeLvl3", "int"))) + " lvl");

    const nlohmann::json& player = dumps[5];
    EXPECT_TRUE(HasLabel(player, "Всего полётов: 1")) << player["labels"].dump();
    EXPECT_TRUE(HasLabel(player, "Рекорд: " + FormatNumsHelper::FormatNum(record)));
    EXPECT_TRUE(HasLabel(player, "Любимый самолёт: " + planeName));
    EXPECT_TRUE(HasLabel(player, "Пробег: " + FormatNumsHelper::FormatNum(experience) + " м"));

    const nlohmann::json& planes = dumps[6];
    EXPECT_EQ(LabelText(planes, "Canvas/StatisticsPanel/Window/PlaneView/Rows/Grid/PlaneRow/Cell[0]"), planeName);
    EXPECT_EQ(LabelText(planes, "Canvas/StatisticsPanel/Window/PlaneView/Rows/Grid/PlaneRow/Cell[1]"), "1");
}

}  // namespace
}  // namespace propwash::test
