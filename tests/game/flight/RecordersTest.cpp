// What a finished flight writes: the statistics (with the recording switch) and the task and trial
// progress, in a real flight scene.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/flight/StatisticsRecorder.h"
#include "game/flight/TasksRecorder.h"
#include "game/flight/TrialsRecorder.h"
#include "tests/game/flight/FlightTestSupport.h"

namespace propwash::test {
namespace {

// Checks what the recorders save when a flight ends: plane and player statistics, and the progress
// of task and trial slots. A test prepares preferences, opens the scene and runs one frame to
// start the routines, then either flies 10 s and ends the flight, or calls a recorder's FinishGame
// with figures of its own. Slots and the recording switch are set before the scene opens.
// SeedWithRain tries seeds from 1 until the first draw gives the wanted weather, so it depends on
// the rain roll being the scene's first use of the generator.
std::uint32_t SeedWithRain(bool rainy) {
    for (std::uint32_t seed = 1;; ++seed) {
        platform::Random::InitState(seed);
        if ((platform::Random::Range(0, 10) == 9) == rainy) return seed;
    }
}

float Saved(const ProtectedFloat& key) { return PlayerPrefsSafe::GetFloat(key); }

// A flight at a steady speed (start and top speed equal, no input: the plane sinks to the bottom
// and rests there without changing the speed). No traffic is wanted: tests that fly long keep the
// sky clear.
struct SteadyFlight {
    // The scene is built with its seed first; the plane is saved after that and before Open, and a
    // test adds its own preferences in the same gap.
    explicit SteadyFlight(float speed, int id = 0, bool rainy = false) : flight(SeedWithRain(rainy)) {
        SavePlane({.id = id, .startSpeed = speed, .maxSpeed = speed, .multiplier = 1.0f});
    }
    void Open() {
        flight.Open();
        flight.Frames(1);  // starts the routines at game time 0.02
    }
    // Flies `seconds` more with the sky kept clear, then ends the flight.
    void FlyAndEnd(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame: 10 s at 0.02 s are 500 frames, even if the
        // division comes out a hair below 500 and a plain cast would give 499.
        const int frames = static_cast<int>(seconds / FlightScene::kStep + 0.5);
        for (int i = 0; i < frames; ++i) {
            // Clearing before every frame removes an opponent spawned in the frame before, so it
            // cannot travel as far as the player.
            ClearSky();
            flight.Frame();
        }
        flight.Manager().TheEndGame();
    }
    void ClearSky() {
        platform::GameObject& container = flight.Opponents();
        for (int i = 0; i < container.childCount(); ++i) platform::Object::Destroy(container.GetChild(i));
    }

    FlightScene flight;
};

// 360 km/h is 100 m/s, so 10 s give 1000 m. The recorder's time comes to 10 s although 501 frames
// have run, because the opening frame that starts the routines is not counted.
TEST(StatisticsTest, TenSecondsAt360KmhAreAThousandMetres) {
    SteadyFlight steady(360.0f);
    steady.Open();
    steady.FlyAndEnd(10.0);
    const auto& recorder = steady.flight.OnManager<StatisticsRecorder>();
    EXPECT_FLOAT_EQ(recorder.GetDistance(), 1000.0f);
    EXPECT_NEAR(recorder.GetTime(), 10.0f, 1e-4f);
}

TEST(StatisticsTest, AFirstRecordedFlightCreatesThePlaneAndPlayerKeys) {
    for (const bool rainy : {false, true}) {
        SCOPED_TRACE(rainy ? "rainy" : "dry");
        SteadyFlight steady(360.0f, 6, rainy);
        PlayerPrefsSafe::SetBool(keys::IsRecordingStatistics, true);
        steady.Open();
        steady.FlyAndEnd(10.0);
        const GameManager& manager = steady.flight.Manager();
        const float score = manager.Model().score;
        // 50 points earn one coin, and level 1 adds one percent: a score of 5000 gives 100 coins,
        // paid out as 101.
        const float earned = score / 50.0f * 101.0f / 100.0f;  // level 1

        struct Row {
            ProtectedFloat planeKey;
            ProtectedFloat playerKey;  // empty: no player-wide key
            float value;
        };
        // With no earlier flights saved, each total equals the figure of this one flight and each
        // best value is set by it. Score and bypassed planes are read from the manager because
        // they come out of the flight itself.
        const std::vector<Row> rows{
            {keys::TotalTime[6], keys::TotalTimePlayer, 10.0f},
            {keys::TotalScore[6], keys::TotalScorePlayer, score},
            {keys::TopScore[6], {}, score},
            {keys::TotalSpeed[6], keys::TotalSpeedPlayer, 360.0f},
            {keys::TotalGames[6], keys::TotalGamesPlayer, 1.0f},
            {keys::TotalDistance[6], keys::TotalDistancePlayer, 1000.0f},
            {keys::TopDistance[6], keys::TopDistancePlayer, 1000.0f},
            {keys::TotalMoney[6], keys::TotalMoneyPlayer, earned},
            {keys::BypassedPlanes[6], keys::TotalBypassedPlanes, manager.BypassedPlanes()},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.planeKey.Name());
            EXPECT_TRUE(PlayerPrefsSafe::HasKey(row.planeKey));
            // The tolerance is a thousandth of the value but not under 0.001: 1 for a distance of
            // 1000, 0.001 for a single flight.
            EXPECT_NEAR(Saved(row.planeKey), row.value, 1e-3f * std::max(1.0f, row.value));
            if (!row.playerKey.Name().empty()) {
                EXPECT_NEAR(Saved(row.playerKey), row.value, 1e-3f * std::max(1.0f, row.value));
            }
        }
        // A dry flight must leave the rain keys absent, not stored as 0.
        EXPECT_EQ(PlayerPrefsSafe::HasKey(keys::RainyGames[6]), rainy);
        EXPECT_EQ(PlayerPrefsSafe::HasKey(keys::TotalRainyGames), rainy);
        if (rainy) {
            EXPECT_EQ(Saved(keys::RainyGames[6]), 1.0f);
            EXPECT_EQ(Saved(keys::TotalRainyGames), 1.0f);
        }
    }
}

TEST(StatisticsTest, FlightsAddUpAndBestValuesAreReplacedOnlyByGreaterOnes) {
    SteadyFlight steady(360.0f, 2);
    PlayerPrefsSafe::SetBool(keys::IsRecordingStatistics, true);
    PlayerPrefsSafe::SetFloat(keys::TotalGames[2], 4.0f);
    PlayerPrefsSafe::SetFloat(keys::TotalGamesPlayer, 9.0f);
    // The two best distances lie on either side of the 1000 m to be flown: the plane's 5000 stays
    // and the player's 500 is replaced, so each key is compared with its own old value.
    PlayerPrefsSafe::SetFloat(keys::TopDistance[2], 5000.0f);
    PlayerPrefsSafe::SetFloat(keys::TopDistancePlayer, 500.0f);
    steady.Open();
    steady.FlyAndEnd(10.0);
    EXPECT_EQ(Saved(keys::TotalGames[2]), 5.0f);
    EXPECT_EQ(Saved(keys::TotalGamesPlayer), 10.0f);
    EXPECT_EQ(Saved(keys::TopDistance[2]), 5000.0f);
    EXPECT_EQ(Saved(keys::TopDistancePlayer), 1000.0f);
}

TEST(StatisticsTest, AScoreEqualToTheBestLeavesTheBestAsItIs) {
    SteadyFlight steady(360.0f, 2);
    PlayerPrefsSafe::SetBool(keys::IsRecordingStatistics, true);
    steady.Open();
    auto& recorder = steady.flight.OnManager<StatisticsRecorder>();
    PlayerPrefsSafe::SetFloat(keys::TopScore[2], 700.0f);
    // Calling FinishGame directly gives an exact score to compare. The total reaching 700 shows
    // that the call did record, while the best stays where it was.
    recorder.FinishGame(700.0f, 360.0f, 2, 14.0f, 3.0f);
    EXPECT_EQ(Saved(keys::TopScore[2]), 700.0f);
    EXPECT_EQ(Saved(keys::TotalScore[2]), 700.0f);
    recorder.FinishGame(700.5f, 360.0f, 2, 14.0f, 3.0f);
    EXPECT_EQ(Saved(keys::TopScore[2]), 700.5f);
}

TEST(StatisticsTest, WithRecordingOffNoStatisticChangesButTheProgressStillAdvances) {
    for (const char* switchText : {"", "F", "true"}) {
        SCOPED_TRACE(std::string("switch \"") + switchText + "\"");
        SteadyFlight steady(360.0f, 1);
        // The empty text stands for a switch that was never saved. The others go in through plain
        // PlayerPrefs, so that the raw text is what gets read.
        if (*switchText != '\0') platform::PlayerPrefs::SetString(keys::IsRecordingStatistics.Name(), switchText);
        PlayerPrefsSafe::SetInt(keys::DayTaskId[0], 0);       // fly a distance
        PlayerPrefsSafe::SetInt(keys::DayTrialId[0], 4);      // make flights on the plane
        PlayerPrefsSafe::SetInt(keys::DayTrialPlaneId[0], 1);
        steady.Open();
        const std::size_t entries = platform::PlayerPrefs::Store().Entries().size();
        steady.FlyAndEnd(10.0);
        for (const ProtectedFloat& key :
             {keys::TotalGames[1], keys::TotalGamesPlayer, keys::TotalDistance[1], keys::TotalScorePlayer}) {
            EXPECT_FALSE(PlayerPrefsSafe::HasKey(key)) << key.Name();
        }
        EXPECT_FLOAT_EQ(Saved(keys::CompletedDayTask[0]), 1000.0f);
        EXPECT_FLOAT_EQ(Saved(keys::CompletedDayTrial[0]), 1.0f);
        EXPECT_GT(platform::PlayerPrefs::Store().Entries().size(), entries);  // money, record, progress
    }
}

TEST(TasksTest, TheSpeedRoutineSplitsDistanceAndScoreAt500Kmh) {
    struct Case {
        float speed;
        float slowDistance;
        float fastDistance;
    };
    // 600 km/h for 10 s is 6000 / 3.6 = 1666.7 m, all above the limit. Exactly 500 counts on
    // neither side, and 360 gives 1000 m below it.
    const std::vector<Case> cases{{600.0f, 0.0f, 6000.0f / 3.6f}, {500.0f, 0.0f, 0.0f}, {360.0f, 1000.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        SteadyFlight steady(c.speed);
        steady.Open();
        steady.FlyAndEnd(10.0);
        const auto& tasks = steady.flight.OnManager<TasksRecorder>();
        EXPECT_NEAR(tasks.SlowDistance(), c.slowDistance, 0.05f);
        EXPECT_NEAR(tasks.FastDistance(), c.fastDistance, 0.05f);
        const float score = steady.flight.Manager().Model().score;
        EXPECT_NEAR(tasks.SlowScores(), c.slowDistance > 0.0f ? score : 0.0f, 1e-3f * std::max(1.0f, score));
        EXPECT_NEAR(tasks.FastScores(), c.fastDistance > 0.0f ? score : 0.0f, 1e-3f * std::max(1.0f, score));
    }
}

// Every kind of task in both sets, from one flight of 10 s at 600 km/h.
TEST(TasksTest, EachSlotGainsWhatItsKindCounts) {
    SteadyFlight steady(600.0f, 0);
    const std::vector<int> dayKinds{0, 1, 2, 3};
    // Kinds 3 and 4 depend on the speed routine: they gain here because the flight stays above 500
    // km/h, and stay at 0 in the next test, where the figures are passed in.
    const std::vector<int> weekKinds{2, 4, 6, 9};
    for (int slot = 0; slot < 4; ++slot) {
        PlayerPrefsSafe::SetInt(keys::DayTaskId[slot], dayKinds[slot]);
        PlayerPrefsSafe::SetInt(keys::WeekTaskId[slot], weekKinds[slot]);
        PlayerPrefsSafe::SetFloat(keys::CompletedWeekTask[slot], 10.0f);  // earlier progress
    }
    steady.Open();
    steady.FlyAndEnd(10.0);
    const float score = steady.flight.Manager().Model().score;
    const float distance = steady.flight.OnManager<StatisticsRecorder>().GetDistance();
    const float earned = score / 50.0f * 101.0f / 100.0f;
    const std::vector<float> day{distance, score, earned, steady.flight.OnManager<TasksRecorder>().FastDistance()};
    // Each amount goes on top of the 10 saved before. Kind 2 takes score / 50 here, without the
    // level's one percent that the daily slot of the same kind receives; kind 4 takes the whole
    // score, kind 6 the 10 s and kind 9 one flight.
    const std::vector<float> week{10.0f + score / 50.0f, 10.0f + score, 10.0f + 10.0f, 11.0f};
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_NEAR(Saved(keys::CompletedDayTask[slot]), day[slot], 1e-3f * day[slot]) << slot;
        EXPECT_NEAR(Saved(keys::CompletedWeekTask[slot]), week[slot], 1e-3f * week[slot]) << slot;
    }
}

TEST(TasksTest, AmountsByKindForAKnownFlight) {
    // FinishGame with distance 1200 m, score 5000, 42 s, 101 coins, after the speed routine saw
    // nothing (a flight that never reached 500 km/h adds its figures through the kind table only).
    struct Case {
        int kind;
        float day;
        float week;
    };
    // Kind 2 differs between the sets: a daily slot gets the 101 coins passed in, a weekly one
    // 5000 / 50 = 100. Kind 12 takes 100 in both. The values 13 and -1 add nothing.
    const std::vector<Case> cases{
        {0, 1200.0f, 1200.0f}, {1, 5000.0f, 5000.0f}, {2, 101.0f, 100.0f}, {3, 0.0f, 0.0f},  {4, 0.0f, 0.0f},
        {5, 0.0f, 0.0f},       {6, 42.0f, 42.0f},     {7, 0.0f, 0.0f},     {8, 0.0f, 0.0f},  {9, 1.0f, 1.0f},
        {10, 0.0f, 0.0f},      {11, 0.0f, 0.0f},      {12, 100.0f, 100.0f}, {13, 0.0f, 0.0f}, {-1, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        FlightScene flight;
        SavePlane({.startSpeed = 0.0f, .maxSpeed = 0.0f});
        for (int slot = 0; slot < 4; ++slot) {
            PlayerPrefsSafe::SetInt(keys::DayTaskId[slot], c.kind);
            PlayerPrefsSafe::SetInt(keys::WeekTaskId[slot], c.kind);
        }
        flight.Open();
        flight.Frames(1);
        flight.OnManager<TasksRecorder>().FinishGame(1200.0f, 5000.0f, 42.0f, 101.0f);
        for (int slot = 0; slot < 4; ++slot) {
            // Every slot is written back, also when nothing was added; two slots of a kind both gain.
            EXPECT_TRUE(PlayerPrefsSafe::HasKey(keys::CompletedDayTask[slot]));
            EXPECT_FLOAT_EQ(Saved(keys::CompletedDayTask[slot]), c.day);
            EXPECT_FLOAT_EQ(Saved(keys::CompletedWeekTask[slot]), c.week);
        }
    }
}

TEST(TrialsTest, OnlyTheFlownPlanesSlotsGainAndOthersAreNotRewritten) {
    FlightScene flight;
    SavePlane({.id = 5, .startSpeed = 0.0f, .maxSpeed = 0.0f});
    // Daily slots: plane 5 (distance), plane 4 (distance), plane 5 (flights), plane 5 (kind 7: none).
    const std::vector<std::pair<int, int>> day{{0, 5}, {0, 4}, {4, 5}, {7, 5}};
    for (int slot = 0; slot < 4; ++slot) {
        PlayerPrefsSafe::SetInt(keys::DayTrialId[slot], day[slot].first);
        PlayerPrefsSafe::SetInt(keys::DayTrialPlaneId[slot], day[slot].second);
    }
    // General slots, all kinds, every second one of another plane.
    for (int slot = 0; slot < 5; ++slot) {
        PlayerPrefsSafe::SetInt(keys::GeneralTrialId[slot], slot);
        PlayerPrefsSafe::SetInt(keys::GeneralTrialPlaneId[slot], slot % 2 == 0 ? 5 : 9);
    }
    PlayerPrefsSafe::SetFloat(keys::CompletedGeneralTrial[0], 50.0f);
    flight.Open();
    flight.Frames(1);
    // No coins are passed in: a coin trial works them out as 5000 / 50 = 100, without a level
    // bonus.
    flight.OnManager<TrialsRecorder>().FinishGame(1200.0f, 5000.0f, 42.0f);

    EXPECT_FLOAT_EQ(Saved(keys::CompletedDayTrial[0]), 1200.0f);
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::CompletedDayTrial[1]));
    EXPECT_FLOAT_EQ(Saved(keys::CompletedDayTrial[2]), 1.0f);
    // The plane decides whether a slot is written, the kind only how much it gains. Kind 7 adds
    // nothing, yet its key appears with 0, while slot 1 of another plane gets no key at all.
    EXPECT_TRUE(PlayerPrefsSafe::HasKey(keys::CompletedDayTrial[3]));
    EXPECT_FLOAT_EQ(Saved(keys::CompletedDayTrial[3]), 0.0f);

    EXPECT_FLOAT_EQ(Saved(keys::CompletedGeneralTrial[0]), 1250.0f);      // distance
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::CompletedGeneralTrial[1]));  // plane 9
    EXPECT_FLOAT_EQ(Saved(keys::CompletedGeneralTrial[2]), 100.0f);        // coins: score / 50
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::CompletedGeneralTrial[3]));
    EXPECT_FLOAT_EQ(Saved(keys::CompletedGeneralTrial[4]), 1.0f);          // flights
}

// Kinds 1 and 3 belong to the other plane in the general slots of the test above, so their amounts
// are checked here: the score of 5000 and the time of 42 s.
TEST(TrialsTest, ScoreAndTimeTrialsGainTheFlightsFigures) {
    FlightScene flight;
    SavePlane({.id = 3, .startSpeed = 0.0f, .maxSpeed = 0.0f});
    PlayerPrefsSafe::SetInt(keys::DayTrialId[0], 1);
    PlayerPrefsSafe::SetInt(keys::DayTrialPlaneId[0], 3);
    PlayerPrefsSafe::SetInt(keys::DayTrialId[1], 3);
    PlayerPrefsSafe::SetInt(keys::DayTrialPlaneId[1], 3);
    flight.Open();
    flight.Frames(1);
    flight.OnManager<TrialsRecorder>().FinishGame(1200.0f, 5000.0f, 42.0f);
    EXPECT_FLOAT_EQ(Saved(keys::CompletedDayTrial[0]), 5000.0f);
    EXPECT_FLOAT_EQ(Saved(keys::CompletedDayTrial[1]), 42.0f);
}

TEST(TrialsTest, KindsAndPlanesAreReadWhenTheFlightStarts) {
    FlightScene flight;
    SavePlane({.id = 3, .startSpeed = 0.0f, .maxSpeed = 0.0f});
    // Kind 4 counts flights, so the gain is 1 whatever figures FinishGame gets.
    PlayerPrefsSafe::SetInt(keys::DayTrialId[0], 4);
    PlayerPrefsSafe::SetInt(keys::DayTrialPlaneId[0], 3);
    flight.Open();
    flight.Frames(1);
    PlayerPrefsSafe::SetInt(keys::DayTrialPlaneId[0], 8);  // a change in the menu counts from the next flight
    // The recorder still holds plane 3 from the start, so the slot gains. Had it read the slot
    // again now, plane 8 would not match the flown plane and no key would be written.
    flight.OnManager<TrialsRecorder>().FinishGame(100.0f, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(Saved(keys::CompletedDayTrial[0]), 1.0f);
}

}  // namespace
}  // namespace propwash::test
