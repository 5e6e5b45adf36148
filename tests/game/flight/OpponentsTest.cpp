// Opponent traffic in a real flight scene: scheduling, speed, spawning, bypass counting, pair
// collisions and falling opponents.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Rigidbody2D.h"
#include "game/content/PlaneCatalogue.h"
#include "game/flight/OpponentCollision.h"
#include "game/flight/OpponentMoving.h"
#include "game/flight/Opponents.h"
#include "game/flight/OpponentsSpawner.h"
#include "render/SpriteRenderer.h"
#include "tests/game/flight/FlightTestSupport.h"
#include "tests/support/ShippedContent.h"

namespace propwash::test {
namespace {

// Flies a real scene frame by frame and checks the traffic around the player: when it comes, how
// fast it moves and how it leaves. Each test saves a plane before opening the scene, with start
// and top speed equal so that the flight speed holds. The bypass, removal and collision tests save
// a speed of 0, which stops the spawn routine, and place their opponents through SpawnAt. A frame
// is 0.02 s of game time.
OpponentsSpawner& Spawner(FlightScene& flight) { return flight.OnManager<OpponentsSpawner>(); }

platform::GameObject& SpawnAt(FlightScene& flight, int id, platform::Vector3 at) {
    platform::GameObject* opponent = Spawner(flight).SpawnOpponents(id);
    opponent->transform().SetPosition(at);
    return *opponent;
}

// The plane id an opponent was made from, read off its picture ("plane_<id>").
int TemplateIdOf(const platform::GameObject& opponent) {
    // For "plane_12" the underscore is at index 5, so the text from index 6, "12", becomes 12. A
    // name without a number there makes stoi throw, which fails the test.
    const std::string& name = opponent.GetComponent<platform::SpriteRenderer>()->sprite->name;
    return std::stoi(name.substr(name.find('_') + 1));
}

TEST(OpponentsTest, SpawnIntervalShrinksWithSpeedAndScore) {
    struct Case {
        float speed;
        float score;
        float min;
        float max;
    };
    // 330 km/h is 10 units per second, and the limits match 9 / 10 = 0.9 s and 13.5 / 10 = 1.35 s.
    // Doubling the speed halves both, and so does a score of 60000 at the old speed.
    const std::vector<Case> cases{
        {330.0f, 0.0f, 0.9f, 1.35f},
        {330.0f, 60000.0f, 0.45f, 0.675f},
        {660.0f, 0.0f, 0.45f, 0.675f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " km/h, score " + std::to_string(c.score));
        FlightScene flight;
        SavePlane({.startSpeed = c.speed, .maxSpeed = c.speed});
        flight.Open();
        flight.Frames(1);
        flight.Manager().Model().score = c.score;
        Spawner(flight).CreatePlanesDeal();
        EXPECT_FLOAT_EQ(Spawner(flight).IntervalMin(), c.min);
        EXPECT_FLOAT_EQ(Spawner(flight).IntervalMax(), c.max);
        EXPECT_FLOAT_EQ(Spawner(flight).SchedulingSpeed(), c.speed / 33.0f);
    }
}

// At 330 km/h the opponents get (330 + 600) / 2 = 465 km/h, or 465 / 33 = 14.09 units per second,
// which is 0.28 units in one frame.
TEST(OpponentsTest, OpponentsMatchTheAverageOfTheFlightSpeedAnd600) {
    struct Case {
        float flightSpeed;
        float equivalent;  // km/h
    };
    for (const Case c : std::vector<Case>{{600.0f, 600.0f}, {800.0f, 700.0f}, {330.0f, 465.0f}}) {
        SCOPED_TRACE(c.flightSpeed);
        EXPECT_FLOAT_EQ(Opponents::SpeedFor(c.flightSpeed), c.equivalent / 33.0f);
        FlightScene flight;
        SavePlane({.startSpeed = c.flightSpeed, .maxSpeed = c.flightSpeed});
        flight.Open();
        flight.Frames(2);
        EXPECT_FLOAT_EQ(flight.Opponents().GetComponent<Opponents>()->speed, c.equivalent / 33.0f);
        platform::GameObject& opponent = SpawnAt(flight, 1, {10.0f, 2.0f, 0.0f});
        flight.Frames(2);  // starts, then moves one step
        const float before = opponent.transform().position().x;
        flight.Frame();
        EXPECT_NEAR(before - opponent.transform().position().x, c.equivalent / 33.0f * 0.02f, 1e-4f);
        EXPECT_EQ(opponent.transform().position().y, 2.0f);
    }
}

TEST(OpponentsTest, SpawnsAtTheRightEdgeFacingLeftAndNeverAsThePlayersPlane) {
    FlightScene flight(3);
    SavePlane({.id = 5, .startSpeed = 900.0f, .maxSpeed = 900.0f, .multiplier = 0.0f});
    flight.Open();
    flight.Frames(1);
    std::set<int> ids;
    // No frame runs between the draws, so the opponents neither move nor collide and each one is
    // read where it was spawned.
    for (int i = 0; i < 400; ++i) {
        platform::GameObject* opponent = nullptr;
        Spawner(flight).RandomId(1);
        platform::GameObject& container = flight.Opponents();
        opponent = container.GetChild(container.childCount() - 1);
        const platform::Vector3 at = opponent->transform().position();
        ASSERT_GE(at.x, 18.0f);
        ASSERT_LE(at.x, 22.0f);
        ASSERT_GE(at.y, -4.3f);
        ASSERT_LE(at.y, 4.3f);
        ASSERT_TRUE(opponent->transform().flipX);
        ids.insert(TemplateIdOf(*opponent));
    }
    EXPECT_EQ(ids.count(5), 0u);
    for (int winter : propwash::testing::ShippedContent().planes.RarityList(4)) EXPECT_EQ(ids.count(winter), 0u) << winter;
    EXPECT_GT(ids.size(), 25u);
}

// Counts the passes of the spawn routine and the opponents each brought, over a steady flight.
struct PassCount {
    int passes = 0;
    int pairs = 0;
    double seconds = 0.0;
};

// 6000 frames of 0.02 s make a flight of 120 s. The score must stay at 0 throughout, since a
// rising score shortens the interval that the caller checks against.
PassCount CountPasses(float speed, std::uint32_t seed) {
    FlightScene flight(seed);
    SavePlane({.startSpeed = speed, .maxSpeed = speed, .multiplier = 0.0f});
    flight.Open();
    flight.Frames(1);
    PassCount count;
    std::set<std::uint64_t> seen;
    for (int frame = 0; frame < 50 * 120; ++frame) {
        // Keep the sky empty, so that no pair of opponents collides and no contact ends the flight.
        platform::GameObject& container = flight.Opponents();
        // Walking by rising index relies on Destroy leaving the child list unchanged until the
        // frame runs; if children went at once, every second one would be skipped.
        for (int i = 0; i < container.childCount(); ++i) platform::Object::Destroy(container.GetChild(i));
        flight.Frame();
        int fresh = 0;
        for (int i = 0; i < container.childCount(); ++i) {
            // insert reports true only the first time an id appears, so an opponent still listed
            // in a later frame is not counted again.
            if (seen.insert(container.GetChild(i)->GetInstanceID()).second) ++fresh;
        }
        if (fresh > 0) {
            ++count.passes;
            if (fresh == 2) ++count.pairs;
        }
    }
    count.seconds = flight.engine().timer().time();
    return count;
}

TEST(OpponentsTest, AboveSixHundredOpponentsComeAloneAtOrBelowItAboutOnePassInTenBringsTwo) {
    const PassCount fast = CountPasses(700.0f, 9);
    EXPECT_GT(fast.passes, 100);
    EXPECT_EQ(fast.pairs, 0);
    const PassCount limit = CountPasses(600.0f, 9);
    // At 600 km/h a pass comes every 0.495 to 0.7425 s.
    EXPECT_GT(limit.passes, limit.seconds / 0.7425 * 0.97);
    // Over 120 s the interval allows about 162 to 242 passes; the 3 percent margins widen that to
    // 157 to 250.
    EXPECT_LT(limit.passes, limit.seconds / 0.495 * 1.03);
    // The band runs from one pass in 25 to one in 5: with 200 passes, more than 8 and fewer than
    // 40 pairs.
    EXPECT_GT(limit.pairs, limit.passes / 25);
    EXPECT_LT(limit.pairs, limit.passes / 5);
}

TEST(OpponentsTest, NoSpeedNoTrafficAndNoWaitOnANonNumber) {
    FlightScene flight;
    SavePlane({.startSpeed = 0.0f, .maxSpeed = 0.0f});
    flight.Open();
    flight.Run(20.0);
    EXPECT_EQ(flight.Opponents().childCount(), 0);
    // An interval that shrinks as speed grows has no usable value at speed 0. Infinity, NaN or a
    // value not above zero all pass; only a finite positive wait fails.
    EXPECT_FALSE(std::isfinite(Spawner(flight).IntervalMin()) && Spawner(flight).IntervalMin() > 0.0f);
}

TEST(OpponentsTest, WhenEveryTemplateIsExcludedAPassGivesUpInsteadOfDrawingForever) {
    FlightScene flight;
    SavePlane({.startSpeed = 330.0f, .maxSpeed = 330.0f});
    flight.Open();
    flight.Frames(1);
    std::vector<int> all;
    for (int id = 0; id < propwash::testing::ShippedContent().planes.Count(); ++id) all.push_back(id);
    Spawner(flight).SetExceptions(all);
    // A draw that repeated until it found an allowed id would never return here, so the test would
    // hang and not fail.
    Spawner(flight).RandomId(2);
    EXPECT_EQ(flight.Opponents().childCount(), 0);
    flight.Run(5.0);  // the routine goes on, every pass gives up
    EXPECT_EQ(flight.Opponents().childCount(), 0);
}

TEST(OpponentsTest, AnOpponentCountsAsBypassedOnceWhenItCrossesThePlayersLine) {
    FlightScene flight;
    SavePlane({.startSpeed = 0.0f, .maxSpeed = 0.0f});  // no traffic of its own
    flight.Open();
    flight.Frames(1);  // opponents fly at (0 + 600) / 2 km/h, 9.1 units per second
    // The player's line is at x = -5. Two frames take the opponent less than 0.4 units from -4.5,
    // still short of the line; the next 0.4 s take it about 3.6 units further and past it. At
    // height 3 it stays clear of the player, who starts at 0 and sinks.
    platform::GameObject& opponent = SpawnAt(flight, 1, {-4.5f, 3.0f, 0.0f});
    flight.Frames(2);
    EXPECT_EQ(flight.Manager().BypassedPlanes(), 0.0f);
    flight.Run(0.4);
    EXPECT_TRUE(opponent.GetComponent<OpponentMoving>()->IsBypassed());
    EXPECT_EQ(flight.Manager().BypassedPlanes(), 1.0f);
    flight.Run(1.0);
    EXPECT_EQ(flight.Manager().BypassedPlanes(), 1.0f);
}

TEST(OpponentsTest, AnOpponentHitBeforeTheLineStillCountsOnceAsItFallsPast) {
    FlightScene flight;
    SavePlane({.startSpeed = 0.0f, .maxSpeed = 0.0f});
    flight.Open();
    flight.Frames(1);
    // 0.3 units to the right is still ahead of the line but close enough to touch, so the hit
    // comes before the crossing has been counted.
    platform::GameObject& opponent = SpawnAt(flight, 1, flight.PlayerPlane()->transform().position() + platform::Vector3{0.3f, 0.0f, 0.0f});
    flight.Frame();
    ASSERT_TRUE(opponent.GetComponent<OpponentCollision>()->IsDead());
    flight.Run(2.0);
    EXPECT_EQ(flight.Manager().BypassedPlanes(), 1.0f);
}

TEST(OpponentsTest, AnOpponentIsRemovedWhenItReachesTheLeftEdge) {
    FlightScene flight;
    SavePlane({.startSpeed = 0.0f, .maxSpeed = 0.0f});
    flight.Open();
    flight.Frames(1);
    SpawnAt(flight, 1, {-17.0f, 4.0f, 0.0f});  // 3 units from the edge at 9.1 units per second
    // 10 frames cover about 1.8 of the 3 units and 20 frames about 3.6, so the removal falls
    // between the two checks.
    flight.Run(0.2);
    EXPECT_EQ(flight.Opponents().childCount(), 1);
    flight.Run(0.2);
    EXPECT_EQ(flight.Opponents().childCount(), 0);
}

TEST(OpponentsTest, TheFirstPairThatCollidesIsReplacedAndLaterPairsAreNot) {
    FlightScene flight;
    SavePlane({.startSpeed = 0.0f, .maxSpeed = 0.0f});
    flight.Open();
    flight.Frames(1);
    SpawnAt(flight, 1, {5.0f, 0.0f, 0.0f});
    SpawnAt(flight, 2, {5.2f, 0.0f, 0.0f});
    flight.Frames(2);
    // A colliding pair raises tryInt by 2: it reads 2 after the first pair and 4 after the second.
    EXPECT_EQ(Spawner(flight).tryInt, 2);
    ASSERT_EQ(flight.Opponents().childCount(), 2);  // the two replacements, at the right edge
    // The limit is 17 and not the 18 of a fresh spawn because a replacement may already have flown
    // a step of 0.18 units.
    for (int i = 0; i < 2; ++i) EXPECT_GE(flight.Opponents().GetChild(i)->transform().position().x, 17.0f);

    SpawnAt(flight, 3, {0.0f, -3.0f, 0.0f});
    SpawnAt(flight, 4, {0.1f, -3.0f, 0.0f});
    flight.Frames(2);
    EXPECT_EQ(Spawner(flight).tryInt, 4);
    EXPECT_EQ(flight.Opponents().childCount(), 2);
}

TEST(OpponentsTest, AHitOpponentBurnsFallsForwardTurnsAndGoesAfterTenSeconds) {
    FlightScene flight;
    SavePlane({.startSpeed = 0.0f, .maxSpeed = 0.0f});
    flight.Open();
    flight.Frames(1);
    platform::GameObject& opponent = SpawnAt(flight, 1, flight.PlayerPlane()->transform().position());
    flight.Frame();
    ASSERT_TRUE(opponent.GetComponent<OpponentCollision>()->IsDead());
    EXPECT_TRUE(opponent.GetComponent<OpponentMoving>()->IsDead());
    EXPECT_FALSE(opponent.GetComponent<platform::Rigidbody2D>()->isKinematic());
    EXPECT_NE(opponent.FindChild("Fire"), nullptr);
    const float y = opponent.transform().position().y;
    flight.Frames(40);
    // The nose turns 0.25 degrees per step, so 40 steps give -10 degrees. The tolerance of 0.3
    // allows for one step more or less.
    EXPECT_NEAR(opponent.transform().localRotation, -0.25f * 40.0f, 0.3f);
    EXPECT_LT(opponent.transform().position().y, y - 1.0f);
    // The wreck is destroyed during the run below, which would leave the plain reference dangling;
    // the Ref can still be asked and turns false. The 0.8 s already flown plus 9.5 s pass the ten
    // seconds.
    platform::Ref<platform::GameObject> wreck(opponent);
    flight.Run(9.5);
    EXPECT_FALSE(static_cast<bool>(wreck));
}

}  // namespace
}  // namespace propwash::test
