// The statistics window: the player tab's eighteen labels, the plane rows, the hangar rows and the tabs.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/content/HangarCatalogue.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/stats/HangarsStatistics.h"
#include "game/stats/PlayerStatistics.h"
#include "game/stats/StatisticsMath.h"
#include "tests/game/menu/MenuTestSupport.h"
#include "tests/support/ShippedContent.h"

namespace propwash::test {
namespace {

// Prefix for object paths. It is a plain char pointer, so callers wrap it in std::string before
// appending a name with +.
constexpr const char* kWindow = "Canvas/StatisticsPanel/Window/";

// Tests write their figures to the store first and then call OpenWindow, because the labels and
// rows are built from stored values. A value stored later shows up only after a refresh, such as a
// press on the player tab.
class StatisticsScreensTest : public ::testing::Test {
protected:
    // The menu member already exists when this body runs, but the menu is not opened until the
    // test asks for it. The flight count starts at 0, so a test that needs a recorded flight
    // stores its own.
    StatisticsScreensTest() {
        MenuScene::SkipChangelog();
        PlayerPrefsSafe::SetFloat(keys::TotalGamesPlayer, 0.0f);
    }

    // For keys without an index; values per plane or per hangar kind go through StoreFloat, which
    // takes the index as well.
    void Store(const ProtectedFloat& key, float value) { PlayerPrefsSafe::SetFloat(key, value); }
    // Texts come back in the order in which the label components are found, and the tests address
    // them by position. Inserting a label into the view therefore shifts the numbers used below,
    // such as 12 for coins per minute.
    std::vector<std::string> PlayerLabels() {
        std::vector<std::string> texts;
        for (auto* label : menu.At(std::string(kWindow) + "PlayerView")->GetComponentsInChildren<platform::Label>()) {
            texts.push_back(label->text);
        }
        return texts;
    }
    // The rows of a tab that are not on their way out, each as its label texts.
    std::vector<std::vector<std::string>> Rows(const std::string& grid) {
        std::vector<std::vector<std::string>> rows;
        platform::GameObject* parent = menu.At(std::string(kWindow) + grid);
        for (int i = 0; i < parent->childCount(); ++i) {
            platform::GameObject* row = parent->GetChild(i);
            // A destroyed row can still be a child of the grid for a while, so without this check
            // a rebuilt tab would show its old rows next to the new ones.
            if (row->IsPendingDestroy()) continue;
            std::vector<std::string> texts;
            for (auto* label : row->GetComponentsInChildren<platform::Label>()) texts.push_back(label->text);
            rows.push_back(std::move(texts));
        }
        return rows;
    }
    void OpenWindow() {
        menu.OpenAndSettle();
        // Without a recorded flight the button is hidden; the window must still be sound.
        menu.menu().OnStatisticsButtonCLick();
        // A frame passes so that work left to the update is done before a test reads the window.
        menu.Frame();
    }

    MenuScene menu;
};

TEST_F(StatisticsScreensTest, ThePlayerTabShowsTotalsAveragesAndThePilotRating) {
    Store(keys::Record, 98000.0f);
    Store(keys::TopDistancePlayer, 9120.0f);
    Store(keys::TotalGamesPlayer, 12.0f);
    // With 12 flights, 630000 points average 52500, shown as 52.5K; the distance gives 48000 / 12
    // = 4K and the speed 5400 / 12 = 450.
    Store(keys::TotalScorePlayer, 630000.0f);
    Store(keys::TotalDistancePlayer, 48000.0f);
    Store(keys::TotalTimePlayer, 600.0f);
    // Earned coins add up three sources: 12000 + 500 + 1500 = 14K. The averages use flight money
    // alone: 12000 / 12 = 1K per flight, and 12000 over 10 minutes = 1.2K per minute.
    Store(keys::TotalMoneyPlayer, 12000.0f);
    Store(keys::TasksTotalMoney, 500.0f);
    Store(keys::ContainerTotalMoney, 1500.0f);
    Store(keys::TotalSpeedPlayer, 5400.0f);
    Store(keys::TotalBypassedPlanes, 311.0f);
    Store(keys::TotalRainyGames, 3.0f);
    // Kinds 0 and 2 give the expected 5 + 2 = 7 hangars; the 40 at index 3 must stay out of the
    // sum.
    StoreFloat(keys::TotalOpens, 0, 5.0f);
    StoreFloat(keys::TotalOpens, 2, 2.0f);
    StoreFloat(keys::TotalOpens, 3, 40.0f);  // a coupon hangar: not one of the counted kinds
    // Plane 3 with 350 seconds beats plane 0 with 250, which makes it the favourite.
    StoreFloat(keys::TotalTime, 3, 350.0f);
    StoreFloat(keys::TotalTime, 0, 250.0f);
    OpenWindow();
    // The whole vector is compared, so the order and number of the labels are checked along with
    // their texts.
    const std::vector<std::string> expected{
        "Рекорд: 98K",
        "Лучшая дальность: 9.1K м",
        "Всего полётов: 12",
        "Всего очков: 630K",
        "Пробег: 48K м",
        "Времени в полётах: 10 М",
        "Заработано денег: 14K",
        "Очков в среднем: 52.5K",
        "Дистанция в среднем: 4K м",
        "Средняя конечная скорость: 450 Км/ч",
        "Среднее время полёта: 50 С",
        "Монет в среднем: 1K",
        "Монет за минуту: 1.2K",
        "Любимый самолёт: " + PlaneName(3),
        "Открыто ангаров: 7 шт.",
        "Обошёл самолётов: 311",
        "Рейтинг пилота: 21000",
        "Вылетов в непогоду: 3",
    };
    EXPECT_EQ(PlayerLabels(), expected);
}

// No totals are stored and the flight count is 0, so an unguarded average would be 0 / 0, which is
// NaN in floating point.
TEST_F(StatisticsScreensTest, WithNothingToDivideByTheAveragesShowZero) {
    OpenWindow();
    const std::vector<std::string> labels = PlayerLabels();
    // Stops the test before the fixed positions below are read from a shorter vector.
    ASSERT_EQ(labels.size(), 18u);
    EXPECT_EQ(labels[7], "Очков в среднем: 0");
    EXPECT_EQ(labels[8], "Дистанция в среднем: 0 м");
    EXPECT_EQ(labels[9], "Средняя конечная скорость: 0 Км/ч");
    EXPECT_EQ(labels[10], "Среднее время полёта: Ожидайте");  // a duration of 0
    EXPECT_EQ(labels[11], "Монет в среднем: 0");
    EXPECT_EQ(labels[12], "Монет за минуту: 0");
    // With no flight time on any plane the choice falls to the lowest id, 0.
    EXPECT_EQ(labels[13], "Любимый самолёт: " + PlaneName(0));
    EXPECT_EQ(labels[16], "Рейтинг пилота: 0");
    // Scans the labels not compared above too, so a NaN or infinity leaking into any text is
    // caught.
    for (const std::string& label : labels) {
        EXPECT_EQ(label.find("nan"), std::string::npos) << label;
        EXPECT_EQ(label.find("inf"), std::string::npos) << label;
        EXPECT_EQ(label.find("∞"), std::string::npos) << label;
    }
}

// Unlike the case of 0 / 0, a non-zero amount over zero seconds would be infinity, so both the
// coin rate and the rating need their own guard against zero time.
TEST_F(StatisticsScreensTest, MoneyWithoutFlightTimeGivesNoEndlessRate) {
    Store(keys::TotalMoneyPlayer, 500.0f);
    Store(keys::TotalScorePlayer, 9000.0f);
    OpenWindow();
    const std::vector<std::string> labels = PlayerLabels();
    EXPECT_EQ(labels[12], "Монет за минуту: 0");
    EXPECT_EQ(labels[16], "Рейтинг пилота: 0");
}

// Inputs are points and seconds. For example 1000 / 3 * 20 = 6666.67, which rounds to 6667, and
// 100 / 40 * 20 = 50. Zero seconds gives 0 whatever the points.
TEST(PilotRatingTest, IsPointsPerSecondTimesTwentyRounded) {
    const std::vector<std::pair<std::pair<float, float>, std::string>> cases{
        {{630000.0f, 600.0f}, "21000"}, {{1000.0f, 3.0f}, "6667"}, {{100.0f, 40.0f}, "50"},
        {{0.0f, 0.0f}, "0"},            {{5.0f, 0.0f}, "0"},       {{0.0f, 10.0f}, "0"}};
    for (const auto& [input, text] : cases) {
        EXPECT_EQ(PlayerStatistics::PilotRating(input.first, input.second), text) << input.first << " / " << input.second;
    }
    // A zero divisor gives 0 for positive and negative numerators alike, instead of an infinity of
    // either sign.
    EXPECT_FLOAT_EQ(StatisticsMath::Ratio(1.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(StatisticsMath::Ratio(-1.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(StatisticsMath::Ratio(6.0f, 3.0f), 2.0f);
}

// Planes 5 and 2 tie at 100 seconds and the lower id wins, although 5 is stored first. Plane 1 has
// a lower id still but only 99 seconds, so time decides before id.
TEST_F(StatisticsScreensTest, TheFavouritePlaneIsTheLowestIdAmongTheLongestFlown) {
    StoreFloat(keys::TotalTime, 5, 100.0f);
    StoreFloat(keys::TotalTime, 2, 100.0f);
    StoreFloat(keys::TotalTime, 1, 99.0f);
    menu.OpenAndSettle();
    // The favourite is asked for directly, so the menu has to be open but the statistics window
    // does not.
    EXPECT_EQ(menu.OnManager<PlayerStatistics>().FavouritePlane(), 2);
}

TEST_F(StatisticsScreensTest, PlaneRowsListOnlyPlanesFlownWithTheirFigures) {
    Store(keys::TotalGamesPlayer, 6.0f);
    StoreFloat(keys::TotalGames, 4, 4.0f);
    StoreFloat(keys::TotalScore, 4, 20000.0f);
    StoreFloat(keys::TotalDistance, 4, 8000.0f);
    StoreFloat(keys::TotalTime, 4, 240.0f);
    StoreFloat(keys::TotalSpeed, 4, 1600.0f);
    StoreFloat(keys::TopScore, 4, 9000.0f);
    StoreFloat(keys::TopDistance, 4, 3000.0f);
    // Stored after plane 4 yet expected first: rows follow the plane id, not the order of writing.
    StoreFloat(keys::TotalGames, 1, 2.0f);
    StoreFloat(keys::TotalTime, 9, 50.0f);  // time without a recorded flight: no row
    OpenWindow();
    const auto rows = Rows("PlaneView/Rows/Grid");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], PlaneName(1));
    // After the name come the totals, then the averages over 4 flights: 20000 / 4 = 5K, 8000 / 4 =
    // 2K, 1600 / 4 = 400 and 240 / 4 = 60 seconds. The last two are the records. A duration of 60
    // is still written in seconds, while 240 becomes 4 minutes.
    const std::vector<std::string> expected{PlaneName(4), "4", "20K", "8K м", "4 М", "5K", "2K м",
                                            "400 Км/ч",   "60 С", "9K", "3K м"};
    EXPECT_EQ(rows[1], expected);
    // The row's picture is painted when the tab is first shown.
    platform::GameObject* row = menu.At(std::string(kWindow) + "PlaneView/Rows/Grid")->GetChild(1);
    // The third image found in the row is the plane's picture; adding an image ahead of it would
    // shift this position.
    EXPECT_EQ(row->GetComponentsInChildren<platform::Image>()[2]->sprite, nullptr);
    menu.Click("OnPlaneStatisticsButtonClicked");
    // An assertion rather than an expectation, because the next line dereferences the sprite.
    ASSERT_NE(row->GetComponentsInChildren<platform::Image>()[2]->sprite, nullptr);
    EXPECT_EQ(row->GetComponentsInChildren<platform::Image>()[2]->sprite->name, "plane_picture_4");
}

// Only kind 1 has a stored count of openings, so a single row is expected.
TEST_F(StatisticsScreensTest, HangarRowsListOnlyTheKindsOpened) {
    Store(keys::TotalGamesPlayer, 1.0f);
    StoreFloat(keys::TotalOpens, 1, 3.0f);
    StoreFloat(keys::PurcharedHangars, 1, 2.0f);
    StoreFloat(keys::ReciewedHangars, 1, 1.0f);
    StoreFloat(keys::MoneyFromHangar, 1, 5200.0f);
    StoreFloat(keys::PlanesFromHangar, 1, 1.0f);
    StoreFloat(keys::CompensationsFromHangar, 1, 10000.0f);
    OpenWindow();
    const auto rows = Rows("HangarView/Rows");
    ASSERT_EQ(rows.size(), 1u);
    // Guards the slice of six figures and the access to the seventh label below; further labels in
    // the row are allowed.
    ASSERT_GE(rows[0].size(), 7u);
    const std::vector<std::string> figures(rows[0].begin(), rows[0].begin() + 6);
    const std::vector<std::string> expected{"Открыто: 3",       "Куплено: 2",
                                            "Бесплатно: 1",     "Получено: 5.2K монет",
                                            "Получено самолётов: 1", "Получено с компенсаций: 10K монет"};
    EXPECT_EQ(figures, expected);
    // The title is compared with the catalogue entry of the same index, so renaming the hangar
    // there does not break the test.
    EXPECT_EQ(rows[0][6], propwash::testing::ShippedContent().hangars.Hangars()[1].name);
}

// A tab without rows says why instead of showing a blank panel; rows still come only from hangars
// opened and planes flown.
TEST_F(StatisticsScreensTest, EmptyTabsSayWhyUntilTheirFirstRow) {
    // One flight is recorded overall but none for a particular plane, so the plane tab still has
    // no rows.
    Store(keys::TotalGamesPlayer, 1.0f);
    OpenWindow();
    const std::string hangarNotice = std::string(kWindow) + "HangarView/Empty";
    const std::string planeNotice = std::string(kWindow) + "PlaneView/Empty";
    menu.Click("OnHangarStatisticsButtonClicked");
    EXPECT_TRUE(Rows("HangarView/Rows").empty());
    ASSERT_TRUE(menu.Shown(hangarNotice));
    // Only a fragment of the notice is required, which leaves its wording free to change.
    EXPECT_NE(menu.Text(hangarNotice).find("ангар"), std::string::npos);
    menu.Click("OnPlaneStatisticsButtonClicked");
    EXPECT_TRUE(menu.Shown(planeNotice));
    EXPECT_FALSE(menu.Text(planeNotice).empty());

    // A hangar opened while the tab is shown: its row replaces the notice.
    menu.Click("OnHangarStatisticsButtonClicked");
    StoreFloat(keys::TotalOpens, 2, 1.0f);
    // Storing a value does not redraw the tab, so the rebuild is requested explicitly.
    menu.OnManager<HangarsStatistics>().UpdateHangarsStatistics();
    menu.Frame();
    EXPECT_EQ(Rows("HangarView/Rows").size(), 1u);
    EXPECT_FALSE(menu.Shown(hangarNotice));
}

// The counterpart of the empty tabs: a single flown plane or opened kind is enough to hide the
// notice, and hangar kind 0 counts like the others.
TEST_F(StatisticsScreensTest, ATabWithRowsShowsNoNotice) {
    Store(keys::TotalGamesPlayer, 1.0f);
    StoreFloat(keys::TotalGames, 3, 1.0f);
    StoreFloat(keys::TotalOpens, 0, 4.0f);
    OpenWindow();
    menu.Click("OnHangarStatisticsButtonClicked");
    EXPECT_FALSE(menu.Shown(std::string(kWindow) + "HangarView/Empty"));
    menu.Click("OnPlaneStatisticsButtonClicked");
    EXPECT_FALSE(menu.Shown(std::string(kWindow) + "PlaneView/Empty"));
}

TEST_F(StatisticsScreensTest, TabsSwitchViewsAndOnlyThePlayerTabRefreshes) {
    Store(keys::TotalGamesPlayer, 1.0f);
    Store(keys::TotalBypassedPlanes, 5.0f);
    OpenWindow();
    // The tab's image colour marks the selection: white for the shown tab, black for the others.
    auto colour = [this](const char* tab) {
        return menu.At(std::string(kWindow) + tab)->GetComponent<platform::Image>()->color;
    };
    EXPECT_TRUE(menu.Shown(std::string(kWindow) + "PlayerView"));
    EXPECT_EQ(colour("PlayerTab"), platform::Color::White());
    EXPECT_EQ(colour("PlaneTab"), platform::Color::Black());

    menu.Click("OnPlaneStatisticsButtonClicked");
    EXPECT_TRUE(menu.Shown(std::string(kWindow) + "PlaneView"));
    EXPECT_FALSE(menu.Shown(std::string(kWindow) + "PlayerView"));
    EXPECT_EQ(colour("PlaneTab"), platform::Color::White());
    EXPECT_EQ(colour("PlayerTab"), platform::Color::Black());
    // Pressing the shown tab again changes nothing.
    menu.At(std::string(kWindow) + "HangarView")->SetActive(true);
    // The hangar view was switched on by hand as a marker. Running the switch again would hide it,
    // so its staying visible shows that the press was ignored.
    menu.Click("OnPlaneStatisticsButtonClicked");
    EXPECT_TRUE(menu.Shown(std::string(kWindow) + "HangarView"));
    EXPECT_EQ(colour("HangarTab"), platform::Color::Black());
    menu.At(std::string(kWindow) + "HangarView")->SetActive(false);

    menu.Click("OnHangarStatisticsButtonClicked");
    EXPECT_FALSE(menu.Shown(std::string(kWindow) + "PlaneView"));
    EXPECT_EQ(colour("HangarTab"), platform::Color::White());

    // Changed while the player tab is hidden, so the new number can only come from the refresh on
    // returning to it.
    Store(keys::TotalBypassedPlanes, 6.0f);
    menu.Click("OnPlayerStatisticsButtonClicked");
    EXPECT_EQ(PlayerLabels()[15], "Обошёл самолётов: 6");
    Store(keys::TotalBypassedPlanes, 7.0f);
    menu.Click("OnPlayerStatisticsButtonClicked");  // already shown: still refreshed
    EXPECT_EQ(PlayerLabels()[15], "Обошёл самолётов: 7");
}

}  // namespace
}  // namespace propwash::test
