// The flight's autopilot: its choice for a known sky, and whole flights it flies in a real scene.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/flight/FlightAutopilot.h"
#include "host/Autopilot.h"
#include "scenes/FlightLaunch.h"
#include "tests/game/flight/FlightTestSupport.h"
#include "tests/support/ShippedContent.h"

namespace propwash::test {
namespace {

using Threat = FlightAutopilot::Threat;
using PlaneState = FlightAutopilot::PlaneState;

constexpr PlaneState kLevelMiddle{0.0f, 0.0f, 4.0f, 0.2f};

TEST(FlightAutopilotTest, AClearSkyKeepsTheHeight) {
    EXPECT_FLOAT_EQ(FlightAutopilot::ChooseTarget(kLevelMiddle, {}), 0.0f);
}

TEST(FlightAutopilotTest, AnOpponentAheadAtTheSameHeightIsAvoided) {
    const std::vector<Threat> threats{{0.0f, 0.2f, 0.5f, 0.7f}};
    const float target = FlightAutopilot::ChooseTarget(kLevelMiddle, threats);
    EXPECT_GT(std::fabs(target), 0.6f);
}

TEST(FlightAutopilotTest, ItDivesUnderAnOpponentAboveAndClimbsOverOneBelow) {
    EXPECT_FALSE(FlightAutopilot::Decide(kLevelMiddle, {{0.3f, 0.2f, 0.4f, 0.6f}}));
    EXPECT_TRUE(FlightAutopilot::Decide(kLevelMiddle, {{-0.3f, 0.2f, 0.4f, 0.6f}}));
}

TEST(FlightAutopilotTest, ItBrakesBeforeReachingItsTarget) {
    // Rising fast right under a height it wants to hold: it lets go of the climb to stop there.
    const PlaneState rising{-0.1f, 4.0f, 4.0f, 0.2f};
    const std::vector<Threat> threats{{-1.5f, 0.2f, 0.3f, 0.6f}, {1.8f, 0.2f, 0.3f, 0.6f}};
    EXPECT_FALSE(FlightAutopilot::Decide(rising, threats));
}

// The pilot's rule written out plainly, one candidate height at a time: the height after t seconds
// of braking (if it moves the other way) and then gaining a tenth of its top vertical speed per
// 0.02 s step, stopping on the target; each threat costs a touching path dearly and pays a wider
// berth a little, sooner threats weighing more.
float PlainHeightAt(const PlaneState& plane, float target, float t) {
    const float direction = target - plane.y >= 0.0f ? 1.0f : -1.0f;
    const float distance = std::fabs(target - plane.y);
    const float top = plane.maxVerticalSpeed;
    const float acceleration = std::max(0.1f * top / 0.02f, 1e-3f);
    const float speed = plane.verticalSpeed * direction;
    float braking = 0.0f;
    float brakingTravel = 0.0f;
    if (speed < 0.0f) {
        braking = -speed / acceleration;
        brakingTravel = -speed * speed / (2.0f * acceleration);
    }
    if (t < braking) return plane.y + direction * (speed * t + 0.5f * acceleration * t * t);
    const float rampFrom = std::max(speed, 0.0f);
    const float ramp = std::max(0.0f, (top - rampFrom) / acceleration);
    const float after = t - braking;
    float travelled = brakingTravel;
    if (after <= ramp) {
        travelled += rampFrom * after + 0.5f * acceleration * after * after;
    } else {
        travelled += rampFrom * ramp + 0.5f * acceleration * ramp * ramp + top * (after - ramp);
    }
    return travelled >= distance ? target : plane.y + direction * travelled;
}

float PlainCost(const PlaneState& plane, const std::vector<Threat>& threats, float target) {
    float cost = std::fabs(target - plane.y) * 0.02f;
    for (const Threat& threat : threats) {
        const float from = PlainHeightAt(plane, target, threat.tEnter);
        const float to = PlainHeightAt(plane, target, threat.tExit);
        const float low = std::min(from, to);
        const float high = std::max(from, to);
        const float outside = threat.y < low ? low - threat.y : (threat.y > high ? threat.y - high : 0.0f);
        const float clearance = outside - (plane.halfHeight + threat.halfHeight);
        const float urgency = 1.0f / (threat.tEnter + 0.25f);
        if (clearance < 0.18f) {
            cost += (0.18f - clearance + 1.0f) * 10.0f * urgency;
        } else {
            cost -= std::min(clearance, 1.5f) * 0.05f * urgency;
        }
    }
    return cost;
}

// Staying first, then 18 heights from the bottom of the band up; the first cheapest wins.
float PlainChoice(const PlaneState& plane, const std::vector<Threat>& threats) {
    if (threats.empty()) return plane.y;
    float best = plane.y;
    float bestCost = PlainCost(plane, threats, plane.y);
    for (int i = 0; i < 18; ++i) {
        const float target = -4.3f + 8.6f * (static_cast<float>(i) / 17.0f);
        const float cost = PlainCost(plane, threats, target);
        if (cost < bestCost) {
            bestCost = cost;
            best = target;
        }
    }
    return best;
}

TEST(FlightAutopilotTest, ItChoosesAsPricingEachHeightOnItsOwnWould) {
    // Seeded skies of every kind: both directions of motion, braking, planes resting on the band's
    // edges, threats at once and late, close and far.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int differing = 0;
    for (int sky = 0; sky < 5000; ++sky) {
        PlaneState plane{-4.3f + 8.6f * unit(random), (unit(random) - 0.5f) * 16.0f, 2.0f + 8.0f * unit(random),
                         0.1f + 0.3f * unit(random)};
        if (sky % 5 == 0) plane.y = sky % 2 == 0 ? 4.3f : -4.3f;
        std::vector<Threat> threats(1 + sky % 7);
        for (Threat& threat : threats) {
            const float enter = unit(random) * 1.2f;
            threat = {-4.5f + 9.0f * unit(random), 0.1f + 0.3f * unit(random), enter, enter + unit(random) * 0.5f};
        }
        std::sort(threats.begin(), threats.end(), [](const Threat& a, const Threat& b) { return a.tEnter < b.tEnter; });
        if (FlightAutopilot::ChooseTarget(plane, threats) != PlainChoice(plane, threats)) ++differing;
    }
    EXPECT_EQ(differing, 0);
}

TEST(FlightAutopilotTest, OutsideAFlightItNeverClimbs) {
    FlightScene flight;
    EXPECT_FALSE(FlightAutopilot::ShouldClimb(flight.scene()));
}

TEST(FlightAutopilotTest, ItFliesThroughTrafficAndScores) {
    struct Case {
        int plane;
        int seconds;
    };
    // A slow starter, a fast propeller plane and a jet, whose traffic is the densest.
    for (const Case c : std::vector<Case>{{0, 60}, {17, 60}, {13, 40}}) {
        SCOPED_TRACE(c.plane);
        FlightScene flight(21);
        std::string error;
        ASSERT_TRUE(FlightLaunch::PreparePlane(propwash::testing::ShippedContent().planes, c.plane, error)) << error;
        flight.Open();
        platform::Autopilot::SetEnabled(true);
        for (int frame = 0; frame < 60 * c.seconds && !flight.Manager().IsTheEnd(); ++frame) {
            platform::Autopilot::SteerBeforeFrame(flight.engine());
            flight.Frame(1.0 / 60.0);
        }
        platform::Autopilot::SetEnabled(false);
        EXPECT_FALSE(flight.Manager().IsTheEnd());
        EXPECT_GT(flight.Manager().BypassedPlanes(), 0.6f * static_cast<float>(c.seconds));
        EXPECT_GT(flight.Manager().Model().score, 50.0f * static_cast<float>(c.seconds));
    }
}

}  // namespace
}  // namespace propwash::test
