// The flight's autopilot: its choice for a known sky, and whole flights it flies in a real scene.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FlightTestSupport.h"
#include "flight/FlightAutopilot.h"
#include "platform/Autopilot.h"
#include "scenes/FlightLaunch.h"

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
        ASSERT_TRUE(FlightLaunch::PreparePlane(c.plane, error)) << error;
        flight.Open();
        platform::Autopilot::SetEnabled(true);
        for (int frame = 0; frame < 60 * c.seconds && !flight.Manager().IsTheEnd(); ++frame) {
            platform::Autopilot::SteerBeforeFrame(flight.engine());
            flight.Frame(1.0 / 60.0);
        }
        platform::Autopilot::SetEnabled(false);
        EXPECT_FALSE(flight.Manager().IsTheEnd());
        EXPECT_GT(flight.Manager().BypassedPlanes(), 0.6f * static_cast<float>(c.seconds));
        EXPECT_GT(flight.Manager().score, 50.0f * static_cast<float>(c.seconds));
    }
}

}  // namespace
}  // namespace propwash::test
