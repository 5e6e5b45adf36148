// The flight controller in a real flight scene: loading, the speed model, the score, the end of
// the flight and what it saves.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ObjectPath.h"
#include "engine/SceneManager.h"
#include "game/content/PlaneCatalogue.h"
#include "game/flight/ScoreWatchdog.h"
#include "game/flight/StatisticsRecorder.h"
#include "game/menu/Plane.h"
#include "game/rules/FormatNumsHelper.h"
#include "scenes/FlightLaunch.h"
#include "tests/game/flight/FlightTestSupport.h"
#include "tests/support/ShippedContent.h"
#include "ui/Label.h"

namespace propwash::test {
namespace {

// Returns a reference to the label inside the live scene, not a copy, so a later read through it
// sees the current text and colour. It must not outlive the FlightScene it came from; copy the
// text or colour when a value is to be compared across a later change.
platform::Label& LabelAt(FlightScene& flight, const std::string& path) {
    platform::GameObject* object = platform::ObjectPath::Find(flight.scene(), path);
    EXPECT_NE(object, nullptr) << path;
    return *object->GetComponent<platform::Label>();
}

// A seed whose first draw (the rain decision) is 9, or is not 9.
std::uint32_t SeedWithRain(bool rainy) {
    // Tries seeds upward from 1 until the first draw fits, so the result is the same on each run.
    // The generator is left advanced by one draw, which does no harm because the FlightScene
    // constructor seeds it again. The chosen seed decides the weather as long as nothing draws
    // from the generator before the rain decision.
    for (std::uint32_t seed = 1;; ++seed) {
        platform::Random::InitState(seed);
        if ((platform::Random::Range(0, 10) == 9) == rainy) return seed;
    }
}

// The minimum is 400 × 0.95 = 380. Start and top speed are equal, so the boost has no room to add
// speed, and a climb at the start speed is free: the speed has to stay at exactly 400.
TEST(GameManagerTest, MinimumSpeedStartsAt95PercentAndClimbingAtStartSpeedKeepsIt) {
    FlightScene flight;
    // The order matters in this and the other tests: the FlightScene constructor installs a fresh
    // store, so plane values are saved after it, and before Open, which wakes the manager that
    // loads them.
    SavePlane({.startSpeed = 400.0f, .maxSpeed = 400.0f});
    flight.Open();
    GameManager& manager = flight.Manager();
    EXPECT_FLOAT_EQ(manager.CurrentMinSpeed(), 380.0f);
    EXPECT_FLOAT_EQ(manager.Model().currentSpeed, 400.0f);

    flight.HoldClimb(true);
    flight.Frames(20);
    EXPECT_FLOAT_EQ(manager.Model().currentSpeed, 400.0f);
}

TEST(GameManagerTest, MinimumSpeedStopsGrowingOnceMaximumSpeedWasReached) {
    FlightScene flight;
    // At 300 km/h the boost is 1000 × 0.7355 × 3000 / (300 × 1000) = 7.355 and a boost tick adds a
    // tenth of it, about 0.74 km/h. The 2 km/h up to the top therefore take several ticks, which
    // leaves time to see the minimum grow from 300 × 0.95 = 285 before the top is marked as
    // reached.
    SavePlane({.startSpeed = 300.0f, .maxSpeed = 302.0f, .weight = 1000.0f, .power = 1000.0f});
    flight.Open();
    GameManager& manager = flight.Manager();
    flight.HoldClimb(true);  // climbing at the start speed: only the boost routine changes speed
    flight.Frames(10);
    EXPECT_GT(manager.CurrentMinSpeed(), 285.0f);
    EXPECT_FALSE(manager.IsCompletedMaxSpeed());
    flight.Run(2.0);
    // Fatal on purpose: the value stored next stands for a frozen minimum only if the top speed
    // has been reached by now.
    ASSERT_TRUE(manager.IsCompletedMaxSpeed());
    const float frozen = manager.CurrentMinSpeed();

    flight.HoldClimb(true);
    flight.Run(3.0);  // climbing brings the speed back under the maximum
    flight.HoldClimb(false);
    flight.Run(1.0);
    // Compared exactly, because the mark is permanent: the minimum must not move at all, even when
    // the speed has dropped below the top and the boost works again.
    EXPECT_EQ(manager.CurrentMinSpeed(), frozen);
}

TEST(GameManagerTest, ScoreTicksEveryTenthOfASecondAndGrowsWithTheScore) {
    FlightScene flight;
    // Equal start and top speed hold the flight at 330 km/h, which is 10 engine units a second, so
    // with a multiplier of 1 the first tick is worth exactly 10 points.
    SavePlane({.startSpeed = 330.0f, .maxSpeed = 330.0f, .multiplier = 1.0f});
    flight.Open();
    GameManager& manager = flight.Manager();
    flight.Frames(5);  // 0.1 s: the first tick
    EXPECT_EQ(manager.Model().score, 10.0f);
    EXPECT_EQ(LabelAt(flight, "Canvas/Hud/ScoreText").text, "10 | 330.0Км/ч");
    EXPECT_EQ(LabelAt(flight, "Canvas/Hud/RecordText").text, "10");

    // Five more frames hold one more tick. From 60000 points a tick counts double, so it adds 2 ×
    // 10 = 20 and not 10.
    manager.Model().score = 60000.0f;
    flight.Frames(5);
    EXPECT_FLOAT_EQ(manager.Model().score, 60020.0f);
}

TEST(GameManagerTest, ScoreLabelShowsTheShortScoreAndTheSpeedWithOneDecimal) {
    FlightScene flight;
    // Start and top speed are equal so that the speed cannot drift from 456.7 before the label is
    // read.
    SavePlane({.startSpeed = 456.7f, .maxSpeed = 456.7f, .multiplier = 0.0f});
    flight.Open();
    flight.Frames(1);
    flight.Manager().Model().score = 15000.0f;
    flight.Frames(5);
    EXPECT_EQ(LabelAt(flight, "Canvas/Hud/ScoreText").text, "15K | 456.7Км/ч");
}

TEST(GameManagerTest, RecordLabelShowsTheSavedRecordUntilTheScoreBeatsIt) {
    FlightScene flight;
    SavePlane({.startSpeed = 330.0f, .maxSpeed = 330.0f});
    PlayerPrefsSafe::SetFloat(keys::Record, 1234.0f);
    flight.Open();
    // Read before the first frame: opening the scene alone must already fill the label from the
    // saved record.
    EXPECT_EQ(LabelAt(flight, "Canvas/Hud/RecordText").text, "1.2K");
    // One second is about ten ticks of 10 points, so the score is near 100 and far below the
    // record of 1234, which must stay untouched in the manager and on the label.
    flight.Run(1.0);
    EXPECT_EQ(flight.Manager().Record(), 1234.0f);
    EXPECT_EQ(LabelAt(flight, "Canvas/Hud/RecordText").text, "1.2K");
}

TEST(GameManagerTest, BoostFollowsTheEngineKindAndNeverDividesByZero) {
    struct Case {
        const char* name;
        SavedPlane plane;
        float boost;
    };
    // A propeller's boost falls as the speed rises, so start and top speed are equal to keep the
    // expected figure valid after ten frames: 1000 × 0.7355 × 3000 / (300 × 3000) is about 2.45.
    // The jet's is 10 × 1700 / 5000 = 3.4 at any speed. The other three rows would divide by zero
    // and must give 0.
    const std::vector<Case> cases{
        {"propeller", {.id = 0, .startSpeed = 300.0f, .maxSpeed = 300.0f, .weight = 3000.0f, .power = 1000.0f},
         1000.0f * 0.7355f * 3000.0f / (300.0f * 3000.0f)},
        {"jet", {.id = 13, .startSpeed = 600.0f, .maxSpeed = 600.0f, .weight = 5000.0f, .power = 10.0f}, 3.4f},
        {"propeller of no weight", {.id = 0, .startSpeed = 300.0f, .maxSpeed = 300.0f, .weight = 0.0f}, 0.0f},
        {"jet of no weight", {.id = 13, .startSpeed = 600.0f, .maxSpeed = 600.0f, .weight = 0.0f}, 0.0f},
        {"propeller at no speed", {.id = 0, .startSpeed = 0.0f, .maxSpeed = 0.0f, .weight = 2000.0f}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A dry seed is needed here, since rain would take 5% off the boost and the expected
        // figures would not match.
        FlightScene flight(SeedWithRain(false));
        SavePlane(c.plane);
        flight.Open();
        flight.Frames(10);
        // Infinity or NaN from a division by zero would fail this check too, as neither is within
        // the tolerance of a finite number.
        EXPECT_NEAR(flight.Manager().Boost(), c.boost, 1e-5f);
        EXPECT_EQ(flight.Manager().IsReactive(), c.plane.id == 13);
    }
}

TEST(GameManagerTest, AClimbingStepCostsAndASinkingStepWinsBackTheBoostOver9Point5) {
    FlightScene flight(SeedWithRain(false));
    SavePlane({.startSpeed = 300.0f, .maxSpeed = 500.0f, .weight = 2000.0f, .power = 1000.0f});
    flight.Open();
    GameManager& manager = flight.Manager();
    manager.Model().currentSpeed = 400.0f;
    // The speed was written directly, so the stored boost still belongs to the old speed. Update
    // works it out again for 400 km/h without running a frame, which could also move the speed.
    manager.Update();
    EXPECT_FLOAT_EQ(manager.Boost(), 2.758125f);  // 1000 hp × 0.7355 × 3000 / (400 km/h × 2000 kg)
    manager.ChangeSpeed(true);
    EXPECT_NEAR(manager.Model().currentSpeed, 399.709671f, 1e-4f);  // 400 - 2.758125 / 9.5
    // There is no Update between the two steps, so both use the boost of 2.758125 and cancel out.
    // A refresh in between would use the slightly higher boost of the lower speed, and the speed
    // would not return as closely to 400.
    manager.ChangeSpeed(false);
    EXPECT_NEAR(manager.Model().currentSpeed, 400.0f, 1e-4f);

    manager.Model().currentSpeed = 300.0f;  // at the start speed a climb costs nothing
    manager.Update();
    manager.ChangeSpeed(true);
    EXPECT_EQ(manager.Model().currentSpeed, 300.0f);
    manager.Model().currentSpeed = 500.0f;  // at the top speed a descent wins nothing
    manager.Update();
    manager.ChangeSpeed(false);
    EXPECT_EQ(manager.Model().currentSpeed, 500.0f);
}

TEST(GameManagerTest, RainCostsFivePercentOfTopSpeedHandlingAndBoost) {
    FlightScene flight(SeedWithRain(true));
    SavePlane({.id = 13, .startSpeed = 600.0f, .maxSpeed = 800.0f, .controllAbility = 4.0f, .weight = 5000.0f,
               .power = 10.0f});
    flight.Open();
    GameManager& manager = flight.Manager();
    ASSERT_TRUE(manager.GetIsRainy());
    // Rain takes a twentieth off: 800 × 0.95 = 760, and the handling goes from 4 to 3.8. Both hold
    // as soon as the scene is open, while the boost is checked after a frame.
    EXPECT_FLOAT_EQ(manager.MaxSpeed(), 760.0f);
    EXPECT_FLOAT_EQ(manager.Model().controllAbility, 3.8f);
    flight.Frames(1);
    EXPECT_FLOAT_EQ(manager.Boost(), 3.4f * 0.95f);
    int active = 0;
    // Counts the weather children that are switched on instead of naming one, so the test holds
    // whichever rain effect the draw picks, but fails if none or several are on.
    for (int i = 0; i < flight.Find("Weather")->childCount(); ++i) {
        active += flight.Find("Weather")->GetChild(i)->activeSelf() ? 1 : 0;
    }
    EXPECT_EQ(active, 1);
}

TEST(GameManagerTest, DryFlightKeepsThePlaneValuesAndTheWeatherOff) {
    FlightScene flight(SeedWithRain(false));
    SavePlane({.maxSpeed = 800.0f, .controllAbility = 4.0f});
    flight.Open();
    EXPECT_FALSE(flight.Manager().GetIsRainy());
    EXPECT_EQ(flight.Manager().MaxSpeed(), 800.0f);
    EXPECT_EQ(flight.Manager().Model().controllAbility, 4.0f);
    // The scene-wide Find passes over inactive objects, so a null result here means that the
    // effect is switched off, not that it was never built.
    EXPECT_EQ(flight.Find("Rain"), nullptr);
    EXPECT_EQ(flight.Find("Downpour"), nullptr);
}

// Experience half way through `level` for a plane whose boost is known.
float ExperienceForLevel(int level, float startSpeed, float boost) {
    // ExperienceToNextLvl gives the cost of one level, not a running total, so the costs of the
    // levels below are added up. For level 3 the sum is cost(1) + cost(2) + half of cost(3).
    // Stopping in the middle keeps rounding, or the few metres flown in the test, from tipping the
    // plane into a neighbouring level.
    float experience = 0.5f * FormatNumsHelper::ExperienceToNextLvl(startSpeed, 1.0f, level, boost);
    for (int k = 1; k < level; ++k) experience += FormatNumsHelper::ExperienceToNextLvl(startSpeed, 1.0f, k, boost);
    return experience;
}

// The payout for 5000 points is 5000 / 50 × (level + 100) / 100, so level 1 earns 101 and level 50
// earns 150.
struct EndCase {
    int level;
    float earned;
    platform::Color levelColour;
};

TEST(GameManagerTest, EndOfFlightConvertsTheScoreWithTheLevelBonusAndColoursTheLevel) {
    // Levels below 15 keep the colour the scene gives the label, so it is read from a separate
    // flight that has not ended. The colour is returned by value because that scene is gone once
    // the lambda returns.
    const platform::Color sceneColour = [] {
        FlightScene flight;
        SavePlane({});
        flight.Open();
        return LabelAt(flight, "Canvas/ScoreTable/Window/Stat[0]/Value").color;
    }();
    // Levels 14 and 15 sit on both sides of the first colour change. Levels 40 and 50 share a
    // colour, yet their bonuses differ.
    const std::vector<EndCase> cases{
        {1, 101.0f, sceneColour},
        {14, 114.0f, sceneColour},
        {15, 115.0f, {0.0f, 1.0f, 0.0f, 1.0f}},
        {30, 130.0f, {0.8f, 0.2f, 0.8f, 1.0f}},
        {40, 140.0f, {1.0f, 0.92156863f, 0.015686275f, 1.0f}},
        {50, 150.0f, {1.0f, 0.92156863f, 0.015686275f, 1.0f}},
    };
    // A jet keeps its boost whatever its speed: 10 × 1700 / 5000 = 3.4.
    const SavedPlane jet{.id = 13, .startSpeed = 500.0f, .maxSpeed = 500.0f, .weight = 5000.0f, .power = 10.0f};
    for (const EndCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        FlightScene flight(SeedWithRain(false));
        SavePlane(jet);
        PlayerPrefsSafe::SetFloat(keys::Money, 1000.0f);
        // The boost passed here has to be the saved jet's own 3.4, and the key index its id 13.
        // With another boost the level costs shift and the plane would land on a different level
        // than the row names.
        PlayerPrefsSafe::SetFloat(keys::Experience[13], ExperienceForLevel(c.level, 500.0f, 3.4f));
        flight.Open();
        flight.Frames(1);
        GameManager& manager = flight.Manager();
        // The score is set after the frame and right before the end, so no score tick can change
        // it and the payout is exact.
        manager.Model().score = 5000.0f;
        manager.TheEndGame();

        EXPECT_FLOAT_EQ(manager.Money(), 1000.0f + c.earned);
        EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 1000.0f + c.earned);
        const platform::Label& level = LabelAt(flight, "Canvas/ScoreTable/Window/Stat[0]/Value");
        EXPECT_EQ(level.text, std::to_string(c.level));
        EXPECT_EQ(level.color, c.levelColour);
    }
}

// The total experience that completes levels 1 to `level`.
float ExperienceThroughLevel(int level, float startSpeed, float multiplier, float boost) {
    // Unlike ExperienceForLevel, this stops on the boundary itself: a plane with exactly this much
    // experience has finished `level` and stands at `level` + 1.
    float experience = 0.0f;
    for (int k = 1; k <= level; ++k) experience += FormatNumsHelper::ExperienceToNextLvl(startSpeed, multiplier, k, boost);
    return experience;
}

// Plane 0 as the menu knows it: the level the menu shows and saves comes from this record's boost.
int MenuLevelOfPlaneZero(float experience) {
    // Takes its figures from the plane catalogue and not from the saved flight values, so it is an
    // independent answer to compare the result panel with.
    const PlaneSpec& planeSpec = *propwash::testing::ShippedContent().planes.Find(0);
    Plane plane;
    plane.startSpeed = planeSpec.startSpeed;
    plane.maxSpeed = planeSpec.maxSpeed;
    plane.controllAbility = planeSpec.controllAbility;
    plane.weight = planeSpec.weight;
    plane.power = planeSpec.power;
    plane.planeMultiplier = planeSpec.planeMultiplier;
    plane.isReactive = planeSpec.isReactive;
    return FormatNumsHelper::CheckLvl(experience, plane.startSpeed, plane.GetMultiplier(), plane.GetBoost());
}

// A propeller plane flying fast has less boost than at its start speed, and so a lower level base: an
// experience just under a level boundary must not count as the next level on the result panel (and in
// the coins) while the menu shows the level below.
TEST(GameManagerTest, ResultPanelLevelAndCoinsAgreeWithTheMenuNearALevelBoundary) {
    FlightScene flight(SeedWithRain(false));
    std::string error;
    ASSERT_TRUE(FlightLaunch::PreparePlane(propwash::testing::ShippedContent().planes, 0, error)) << error;
    const PlaneSpec& planeSpec = *propwash::testing::ShippedContent().planes.Find(0);
    const float multiplier = PlayerPrefsSafe::GetFloat(keys::Multiplier);
    const float boostAtStart = planeSpec.power * 0.7355f * 3000.0f / (planeSpec.startSpeed * planeSpec.weight);
    // Doubling the speed halves a propeller's boost, and with it the experience the levels cost.
    const float boostWhenFast = planeSpec.power * 0.7355f * 3000.0f / (2.0f * planeSpec.startSpeed * planeSpec.weight);
    const int boundary = 10;
    // Halfway between the two totals for ten levels: too little for level 11 by the boost at the
    // start speed, but enough by the boost at twice that speed. Only this gap tells the two ways
    // of working out the level apart.
    const float experience = 0.5f * (ExperienceThroughLevel(boundary, planeSpec.startSpeed, multiplier, boostAtStart) +
                                     ExperienceThroughLevel(boundary, planeSpec.startSpeed, multiplier, boostWhenFast));
    // Guards the setup: if the fast boost did not give level 11 here, the checks below would pass
    // whichever boost the manager used.
    ASSERT_EQ(FormatNumsHelper::CheckLvl(experience, planeSpec.startSpeed, multiplier, boostWhenFast), boundary + 1);
    PlayerPrefsSafe::SetFloat(keys::Experience[0], experience);
    flight.Open();
    GameManager& manager = flight.Manager();
    manager.Model().currentSpeed = 2.0f * planeSpec.startSpeed;
    flight.Frames(1);
    manager.Model().score = 5000.0f;
    manager.TheEndGame();

    // Read back after the end because the frame flown has added its distance to the experience.
    // The menu level must come from the same total as the panel's.
    const float saved = PlayerPrefsSafe::GetFloat(keys::Experience[0]);
    const int menuLevel = MenuLevelOfPlaneZero(saved);
    EXPECT_EQ(menuLevel, boundary);
    EXPECT_EQ(LabelAt(flight, "Canvas/ScoreTable/Window/Stat[0]/Value").text, std::to_string(menuLevel));
    // No money was saved before the flight, so the balance is the payout alone: 5000 / 50 × 110 /
    // 100 = 110 coins at level 10.
    EXPECT_FLOAT_EQ(manager.Money(), 5000.0f / 50.0f * static_cast<float>(menuLevel + 100) / 100.0f);
}

TEST(GameManagerTest, ResultPanelShowsTheFlightAndThePlaneValues) {
    FlightScene flight(SeedWithRain(false));
    SavePlane({.id = 3, .startSpeed = 360.0f, .maxSpeed = 360.0f, .controllAbility = 4.25f, .multiplier = 1.5f,
               .weight = 3000.0f, .power = 1000.0f});
    PlayerPrefsSafe::SetFloat(keys::Money, 20000.0f);
    flight.Open();
    // Reached through its parent, since the scene-wide Find would give null for the table while it
    // is hidden.
    EXPECT_FALSE(flight.Find("Canvas")->FindChild("ScoreTable")->activeSelf());
    flight.Run(10.0);  // 1000 m at 360 km/h
    GameManager& manager = flight.Manager();
    manager.Model().score = 5000.0f;
    manager.TheEndGame();

    EXPECT_TRUE(flight.Find("ScoreTable")->activeSelf());
    EXPECT_EQ(flight.Find("PauseButton"), nullptr);  // hidden
    EXPECT_EQ(LabelAt(flight, "Canvas/Hud/ScoreText").text, "");
    EXPECT_EQ(LabelAt(flight, "Canvas/Hud/RecordText").text, "");
    // The 5000 points pay 100 coins plus 1% for level 1, which makes 101, and 20000 + 101 is shown
    // shortened as 20.1K.
    EXPECT_EQ(LabelAt(flight, "Canvas/ScoreTable/Window/ResultsText").text,
              "Очки: 5K\n\nРасстояние: 1K м\n\nСкорость: 360.0 км/ч\n\nПолучено: 101 монет\n\nИтого: 20.1K монет");
    EXPECT_EQ(LabelAt(flight, "Canvas/ScoreTable/Window/PlaneName").text,
              propwash::testing::ShippedContent().planes.Find(3)->name);
    // In order: level, start speed, top speed, handling, boost and multiplier. The handling of
    // 4.25 is shown as 4.3, so a half rounds up, and the boost is 1000 × 0.7355 × 3000 / (360 ×
    // 3000), about 2.043.
    const std::vector<std::string> values{"1", "360", "360", "4.3", "2.04", "1.50"};
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(LabelAt(flight, "Canvas/ScoreTable/Window/Stat[" + std::to_string(i) + "]/Value").text, values[i]);
    }
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Experience[3]), 1000.0f);
}

// The experience a plane may bring to a flight of `distance` metres and still just reach `target`
// (reached = true), or just miss it.
float ExperienceBefore(float target, float distance, bool reached) {
    // In float arithmetic the difference plus the distance need not give the target back. The
    // first loop steps up one float at a time until the sum reaches it; for a miss, the second
    // steps down until the sum falls short, which gives the largest value that still misses. The
    // distance must be positive and below the target.
    float experience = target - distance;
    while (experience + distance < target) experience = std::nextafter(experience, target);
    if (reached) return experience;
    while (experience + distance >= target) experience = std::nextafter(experience, 0.0f);
    return experience;
}

// A 10-second flight of 1000 m: the notice shows exactly when those metres carried the plane over a
// level boundary, and the figures above it stay as they were.
TEST(GameManagerTest, ResultPanelNamesTheNewLevelOnlyWhenTheFlightRaisedIt) {
    constexpr float kDistance = 1000.0f;
    // Has to repeat the saved plane's formula and figures, as the level 2 boundary, and so the
    // three cases, are worked out from it.
    const float boost = 1000.0f * 0.7355f * 3000.0f / (360.0f * 3000.0f);
    const float levelTwo = FormatNumsHelper::ExperienceToNextLvl(360.0f, 1.5f, 1, boost);
    struct Case {
        const char* what;
        float experience;
        const char* notice;  // nullptr: no notice shown
    };
    const Case cases[] = {
        {"just short of level 2", ExperienceBefore(levelTwo, kDistance, false), nullptr},
        {"just reaching level 2", ExperienceBefore(levelTwo, kDistance, true), "Новый уровень: 2!"},
        {"at level 2 already", levelTwo, nullptr},
    };
    for (const Case& c : cases) {
        FlightScene flight(SeedWithRain(false));
        SavePlane({.id = 3,
                   .startSpeed = 360.0f,
                   .maxSpeed = 360.0f,
                   .controllAbility = 4.25f,
                   .multiplier = 1.5f,
                   .weight = 3000.0f,
                   .power = 1000.0f});
        PlayerPrefsSafe::SetFloat(keys::Experience[3], c.experience);
        flight.Open();
        flight.Run(10.0);
        // Exact and fatal: the first two cases lie within float steps of the boundary, so a
        // distance off by a fraction of a metre would make them test something else.
        ASSERT_EQ(flight.OnManager<StatisticsRecorder>().GetDistance(), kDistance) << c.what;
        flight.Manager().TheEndGame();

        // The path lookup has to return the notice even when it is hidden, which lets the cases
        // without a new level tell a hidden notice from a missing one.
        platform::GameObject* notice =
            platform::ObjectPath::Find(flight.scene(), "Canvas/ScoreTable/Window/LevelUpText");
        ASSERT_NE(notice, nullptr);
        // Asks for visibility through the parents as well, so a notice switched on inside a hidden
        // window would not count as shown.
        EXPECT_EQ(notice->activeInHierarchy(), c.notice != nullptr) << c.what;
        if (c.notice) EXPECT_EQ(notice->GetComponent<platform::Label>()->text, c.notice) << c.what;
        EXPECT_EQ(LabelAt(flight, "Canvas/ScoreTable/Window/ResultsText").text.find("уровень"), std::string::npos);
    }
}

TEST(GameManagerTest, ASecondCrashChangesNothing) {
    FlightScene flight(SeedWithRain(false));
    SavePlane({.startSpeed = 330.0f, .maxSpeed = 330.0f});
    // Recording is switched on before the scene opens so that the game counters take part: if the
    // end ran twice, they would read 2 instead of 1.
    PlayerPrefsSafe::SetBool(keys::IsRecordingStatistics, true);
    flight.Open();
    flight.Run(2.0);
    GameManager& manager = flight.Manager();
    manager.TheEndGame();
    const float money = PlayerPrefsSafe::GetFloat(keys::Money);
    const std::string results = LabelAt(flight, "Canvas/ScoreTable/Window/ResultsText").text;

    // Makes a repeated payout impossible to miss: 100000 more points would be worth at least 2000
    // coins and would change the results text.
    manager.Model().score += 100000.0f;
    manager.TheEndGame();
    flight.Run(1.0);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), money);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::TotalGames[0]), 1.0f);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::TotalGamesPlayer), 1.0f);
    EXPECT_EQ(LabelAt(flight, "Canvas/ScoreTable/Window/ResultsText").text, results);
}

TEST(GameManagerTest, AfterTheEndTheScoreSpeedAndDistanceStandStill) {
    FlightScene flight;
    // The top speed is far above the start, so the plane is still gaining speed when the flight
    // ends. That way a steady speed afterwards comes from the end and not from having reached the
    // top.
    SavePlane({.startSpeed = 300.0f, .maxSpeed = 500.0f});
    flight.Open();
    flight.Run(1.0);
    GameManager& manager = flight.Manager();
    manager.TheEndGame();
    const float score = manager.Model().score;
    const float speed = manager.Model().currentSpeed;
    const float distance = flight.OnManager<StatisticsRecorder>().GetDistance();
    flight.Run(3.0);
    EXPECT_EQ(manager.Model().score, score);
    EXPECT_EQ(manager.Model().currentSpeed, speed);
    EXPECT_EQ(flight.OnManager<StatisticsRecorder>().GetDistance(), distance);
}

TEST(GameManagerTest, OverflowingFiguresAreNeverShownOrSavedAsInfinities) {
    FlightScene flight;
    // The largest finite float: adding a comparable amount or multiplying by more than 1 overflows
    // to infinity, so the speed, score and money sums all start at the edge.
    const float huge = std::numeric_limits<float>::max();
    SavePlane({.startSpeed = huge, .maxSpeed = huge, .multiplier = huge});
    PlayerPrefsSafe::SetFloat(keys::Money, huge);
    flight.Open();
    flight.Run(1.0);
    GameManager& manager = flight.Manager();
    EXPECT_TRUE(std::isfinite(manager.Model().score));
    const std::string label = LabelAt(flight, "Canvas/Hud/ScoreText").text;
    // An overflowed float would be printed as "inf" and an undefined one as "nan", so searching
    // the text catches both wherever they stand in the line.
    EXPECT_EQ(label.find("inf"), std::string::npos) << label;
    EXPECT_EQ(label.find("nan"), std::string::npos) << label;
    manager.TheEndGame();
    EXPECT_TRUE(std::isfinite(PlayerPrefsSafe::GetFloat(keys::Money)));
    EXPECT_TRUE(std::isfinite(PlayerPrefsSafe::GetFloat(keys::Record)));
    const std::string results = LabelAt(flight, "Canvas/ScoreTable/Window/ResultsText").text;
    EXPECT_EQ(results.find("inf"), std::string::npos) << results;
    EXPECT_EQ(results.find("nan"), std::string::npos) << results;
}

TEST(GameManagerTest, FireOnTheWreckSitsBehindThePlayersNoseAndAtAnOpponentsMiddle) {
    FlightScene flight;
    SavePlane({});
    flight.Open();
    flight.Frames(1);
    platform::GameObject& plane = *flight.PlayerPlane();
    flight.Manager().CreateFireInPlane(plane, true);
    // Found as a child of the plane, so the fire is attached to the wreck and moves along with it.
    platform::GameObject* fire = plane.FindChild("Fire");
    ASSERT_NE(fire, nullptr);
    const platform::Vector3 planeAt = plane.transform().position();
    EXPECT_FLOAT_EQ(fire->transform().position().x, planeAt.x + 0.8f);
    EXPECT_FLOAT_EQ(fire->transform().position().y, planeAt.y);
    // The depth is a fixed -1 in the scene, whereas x and y are taken from the plane's position.
    EXPECT_FLOAT_EQ(fire->transform().position().z, -1.0f);
    EXPECT_FLOAT_EQ(fire->transform().rotation(), 140.0f);
}

TEST(GameManagerTest, RestartOpensTheFlightAgainAndToMenuOpensTheMenu) {
    FlightScene flight;
    int menuBuilds = 0;
    platform::SceneManager::RegisterBuilder(1, [&menuBuilds](platform::Scene&) { ++menuBuilds; });
    SavePlane({});
    flight.Open();
    flight.Frames(3);
    // The restarted flight has the same scene index, 2, so the index alone cannot show a reload. A
    // different instance id proves that a new manager was made. The manager is looked up again
    // after the restart because the old one goes with its scene.
    const auto firstManager = flight.Manager().GetInstanceID();
    flight.Manager().Restart();
    flight.Frames(1);
    EXPECT_EQ(platform::SceneManager::GetActiveSceneIndex(), 2);
    EXPECT_NE(flight.Manager().GetInstanceID(), firstManager);
    flight.Manager().ToMenu();
    flight.Frames(1);
    EXPECT_EQ(platform::SceneManager::GetActiveSceneIndex(), 1);
    EXPECT_EQ(menuBuilds, 1);
}

TEST(GameManagerTest, WatchdogCountsAScoreChangedFromOutsideOnce) {
    FlightScene flight;
    SavePlane({.startSpeed = 330.0f, .maxSpeed = 330.0f});
    flight.Open();
    // Three seconds of ordinary ticks come first, to show that the score's own growth raises no
    // alarm.
    flight.Run(3.0);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::AntiCheatTriggers), 0);

    flight.Manager().Model().score += 50000.0f;
    // Long enough for several more checks: the changed score has to become the new basis for
    // comparison, or the one edit would be counted again.
    flight.Run(2.0);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::AntiCheatTriggers), 1);
    EXPECT_EQ(flight.OnManager<ScoreWatchdog>().Alarms(), 1);

    // A drop counts as well as a jump, and a single frame is enough to notice it.
    flight.Manager().Model().score = 1.0f;
    flight.Frames(1);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::AntiCheatTriggers), 2);
}

TEST(GameManagerTest, TamperedPlaneValuesFlyAsZero) {
    FlightScene flight;
    SavePlane({.startSpeed = 330.0f, .maxSpeed = 500.0f});
    // An edit outside the game: the value entry no longer matches its check entry.
    platform::PlayerPrefs::SetInt(PlayerPrefsSafe::StringHash(keys::StartSpeed.Name()), 12345);
    flight.Open();
    EXPECT_EQ(flight.Manager().StartSpeed(), 0.0f);
    EXPECT_EQ(flight.Manager().Model().currentSpeed, 0.0f);
    // With a start speed of 0 the propeller boost would divide by zero, so a second of flight
    // shows that the speed stays a finite number.
    flight.Run(1.0);
    EXPECT_TRUE(std::isfinite(flight.Manager().Model().currentSpeed));
}

}  // namespace
}  // namespace propwash::test
