// The flying hint of a new profile: shown on the first flights, gone after a flight that lasted.
#include <string>

#include <gtest/gtest.h>

#include "engine/ObjectPath.h"
#include "game/flight/FirstFlightHint.h"
#include "game/flight/OpponentsSpawner.h"
#include "tests/game/flight/FlightTestSupport.h"
#include "ui/Label.h"

namespace propwash::test {
namespace {

class FirstFlightHintTest : public ::testing::Test {
protected:
    // Opens a flight of a plane that climbs and sinks at a pilot's pace.
    void OpenFlight() {
        SavePlane({});
        flight.Open();
        flight.Frames(1);
    }
    bool HintShown() {
        platform::GameObject* hint = platform::ObjectPath::Find(flight.scene(), "Canvas/FirstFlightHint");
        if (hint == nullptr || !hint->activeInHierarchy()) return false;
        const platform::Label* label = hint->GetComponent<platform::Label>();
        return label != nullptr && label->text == FirstFlightHint::kText && label->color.a > 0.0f;
    }

    FlightScene flight;
};

TEST_F(FirstFlightHintTest, AFirstFlightShowsTheHintUntilTheClimbInputIsFirstUsed) {
    OpenFlight();
    EXPECT_TRUE(HintShown());
    flight.Run(0.5);
    EXPECT_TRUE(HintShown()) << "waiting does not dismiss it";
    flight.HoldClimb(true);
    flight.Run(0.2);
    EXPECT_TRUE(HintShown()) << "it fades rather than vanishing";
    flight.HoldClimb(false);
    flight.Run(1.0);
    EXPECT_FALSE(HintShown());
}

TEST_F(FirstFlightHintTest, TheHintSaysToClimbAndToKeepClearOfTheOtherPlanes) {
    OpenFlight();
    ASSERT_TRUE(HintShown());
    EXPECT_EQ(std::string(FirstFlightHint::kText),
              "Нажмите и держите, чтобы набрать высоту\nУклоняйтесь от других самолётов");
}

TEST_F(FirstFlightHintTest, AShortFlightKeepsTheHintForTheNextOne) {
    OpenFlight();
    flight.Run(3.0);
    flight.Manager().TheEndGame();
    flight.Run(20.0);  // time after the crash is not flying
    EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::FirstFlightSurvived));
    flight.Manager().Restart();
    flight.Frames(2);
    EXPECT_TRUE(HintShown());
}

TEST_F(FirstFlightHintTest, AfterAFlightThatLastedFifteenSecondsTheHintIsGoneForGood) {
    OpenFlight();
    flight.OnManager<OpponentsSpawner>().StopAllRoutines();  // an empty sky: nothing ends the flight
    flight.Run(FirstFlightHint::kSurvivalSeconds - 1.0);
    EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::FirstFlightSurvived));
    flight.Run(1.5);
    EXPECT_TRUE(PlayerPrefsSafe::GetBool(keys::FirstFlightSurvived));
    flight.Manager().Restart();
    flight.Frames(2);
    EXPECT_FALSE(HintShown());
}

}  // namespace
}  // namespace propwash::test
