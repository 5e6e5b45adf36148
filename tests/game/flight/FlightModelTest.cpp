// The flight's rules on their own, without a scene: a few steps of the speed model and the score,
// pinned at their boundaries. A jet of power 95 and weight 1700 has a boost of exactly 95 at any
// speed, so a tick adds 9.5 km/h, the minimum speed grows by 1.1875 and a climb or sink step is 10.
#include <cmath>

#include <gtest/gtest.h>

#include "game/flight/FlightModel.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/rules/PlaneFormulas.h"

namespace propwash::test {
namespace {

FlightModel Jet(float startSpeed = 400.0f, float maxSpeed = 500.0f) {
    FlightModel model{.idPlayerPlane = 13,
                      .startSpeed = startSpeed,
                      .maxSpeed = maxSpeed,
                      .controllAbility = 4.0f,
                      .multiplier = 1.0f,
                      .weight = 1700.0f,
                      .power = 95.0f,
                      .isReactive = true};
    flight::Begin(model);
    model.boost = flight::Boost(model);
    return model;
}

TEST(FlightModelTest, BeginsAtTheStartSpeedWithTheMinimumAt95Percent) {
    const FlightModel model = Jet();
    EXPECT_EQ(model.currentSpeed, 400.0f);
    EXPECT_EQ(model.currentMinSpeed, 380.0f);
    EXPECT_EQ(model.boost, 95.0f);
}

TEST(FlightModelTest, ABoostTickAcceleratesOnlyBelowTheTopSpeed) {
    struct Case {
        float speed;
        bool reachedBefore;
        float speedAfter;
        float minimumAfter;
        bool reachedAfter;
    };
    const Case cases[] = {
        {499.5f, false, 509.0f, 381.1875f, false},  // just below the top: one more step, past it
        {500.0f, false, 500.0f, 380.0f, true},      // at the top: no step, the top is marked reached
        {450.0f, true, 459.5f, 380.0f, true},       // once reached, the minimum stays where it was
    };
    for (const Case& c : cases) {
        FlightModel model = Jet();
        model.currentSpeed = c.speed;
        model.isCompletedMaxSpeed = c.reachedBefore;
        flight::BoostTick(model);
        EXPECT_EQ(model.currentSpeed, c.speedAfter) << c.speed;
        EXPECT_EQ(model.currentMinSpeed, c.minimumAfter) << c.speed;
        EXPECT_EQ(model.isCompletedMaxSpeed, c.reachedAfter) << c.speed;
    }
}

TEST(FlightModelTest, AClimbCostsSpeedOnlyAboveTheStartAndMinimumAndASinkGainsOnlyBelowTheTop) {
    struct Case {
        bool isUp;
        float speed;
        float minimum;
        float speedAfter;
    };
    const Case cases[] = {
        {true, 400.0f, 380.0f, 400.0f},  // at the start speed a climb is free
        {true, 400.5f, 380.0f, 390.5f},  // just above it the whole step is taken, ending below it
        {true, 420.0f, 420.0f, 420.0f},  // at the minimum speed a climb is free
        {true, 420.5f, 420.0f, 410.5f},  {false, 500.0f, 380.0f, 500.0f},  // at the top a sink wins nothing
        {false, 499.5f, 380.0f, 509.5f},  // just below it the whole step is won, ending above it
    };
    for (const Case& c : cases) {
        FlightModel model = Jet();
        model.currentSpeed = c.speed;
        model.currentMinSpeed = c.minimum;
        flight::ChangeSpeed(model, c.isUp);
        EXPECT_EQ(model.currentSpeed, c.speedAfter) << (c.isUp ? "climb at " : "sink at ") << c.speed;
    }
}

TEST(FlightModelTest, AScoreTickAddsTheGainAndRaisesTheRecordOnlyWhenPassed) {
    struct Case {
        float score;
        float speed;
        float record;
        float scoreAfter;
        bool newRecord;
    };
    const Case cases[] = {
        {0.0f, 330.0f, 0.0f, 10.0f, true},         // 330 km/h are 10 engine units a second
        {0.0f, 330.0f, 10.0f, 10.0f, false},       // equalling the record is not beating it
        {60000.0f, 330.0f, 0.0f, 60020.0f, true},  // at 60000 a tick is worth twice as much
        {500.0f, 0.0f, 1000.0f, 500.0f, false},    // standing still scores nothing
    };
    for (const Case& c : cases) {
        FlightModel model = Jet();
        model.score = c.score;
        model.currentSpeed = c.speed;
        model.record = c.record;
        EXPECT_EQ(flight::ScoreTick(model), c.newRecord) << c.score << " at " << c.speed;
        EXPECT_FLOAT_EQ(model.score, c.scoreAfter) << c.score << " at " << c.speed;
        EXPECT_EQ(model.record, c.newRecord ? c.scoreAfter : c.record);
    }
}

TEST(FlightModelTest, RainCostsFivePercentOfTopSpeedHandlingAndBoost) {
    FlightModel model = Jet();
    flight::MakeRainy(model);
    EXPECT_FLOAT_EQ(model.maxSpeed, 475.0f);
    EXPECT_FLOAT_EQ(model.controllAbility, 3.8f);
    EXPECT_FLOAT_EQ(flight::Boost(model), 90.25f);
    EXPECT_EQ(flight::LevelBoost(model), 95.0f);  // the level is worked out as the menu does, dry
}

TEST(FlightModelTest, TheEndAddsTheDistanceAndPaysTheScoreWithTheLevelBonus) {
    EXPECT_FLOAT_EQ(flight::Coins(5000.0f, 1), 101.0f);
    EXPECT_FLOAT_EQ(flight::Coins(5000.0f, 50), 150.0f);

    FlightModel model = Jet();
    model.score = 5000.0f;
    model.money = 20.0f;
    model.experience = 100.0f;
    const FlightEnd end = flight::End(model, 250.0f);
    EXPECT_TRUE(model.isTheEnd);
    EXPECT_EQ(model.experience, 350.0f);
    EXPECT_EQ(end.level, FormatNumsHelper::CheckLvl(350.0f, 400.0f, 1.0f, 95.0f));
    EXPECT_FLOAT_EQ(end.earned, flight::Coins(5000.0f, end.level));
    EXPECT_FLOAT_EQ(model.money, 20.0f + end.earned);
}

TEST(FlightModelTest, TheEndTellsTheLevelBeforeAndAfterTheFlightsExperience) {
    const float levelTwo = FormatNumsHelper::ExperienceToNextLvl(400.0f, 1.0f, 1, 95.0f);
    struct Case {
        float experience;
        float distance;
        int levelBefore;
        int level;
    };
    const Case cases[] = {
        {levelTwo - 256.0f, 255.0f, 1, 1},  // one metre short
        {levelTwo - 256.0f, 256.0f, 1, 2},  // the boundary itself
        {levelTwo, 256.0f, 2, 2},
    };
    for (const Case& c : cases) {
        FlightModel model = Jet();
        model.experience = c.experience;
        const FlightEnd end = flight::End(model, c.distance);
        EXPECT_EQ(end.levelBefore, c.levelBefore) << c.experience << " + " << c.distance;
        EXPECT_EQ(end.level, c.level) << c.experience << " + " << c.distance;
    }
}

TEST(FlightModelTest, ThePlaneLevelUsesTheBoostAtTheStartSpeedWhateverTheSpeedNow) {
    FlightModel model{.startSpeed = 300.0f, .maxSpeed = 600.0f, .multiplier = 1.0f, .weight = 1000.0f, .power = 400.0f};
    flight::Begin(model);
    model.currentSpeed = 550.0f;
    const float startBoost = PlaneFormulas::Boost(false, 400.0f, 1000.0f, 300.0f);
    const float levelTwo = FormatNumsHelper::ExperienceToNextLvl(300.0f, 1.0f, 1, startBoost);
    EXPECT_EQ(flight::Level(model, std::nextafter(levelTwo, 0.0f)), 1);
    EXPECT_EQ(flight::Level(model, levelTwo), 2);
}

}  // namespace
}  // namespace propwash::test
