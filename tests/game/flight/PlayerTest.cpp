// The player's plane in a real flight scene: the movement band, lift-off, tilt, the crash.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/Rigidbody2D.h"
#include "engine/Time.h"
#include "game/flight/OpponentsSpawner.h"
#include "game/flight/PlayerAngles.h"
#include "game/flight/PlayerCollision.h"
#include "game/flight/PlayerMoving.h"
#include "game/flight/UIManager.h"
#include "render/SpriteRenderer.h"
#include "tests/game/flight/FlightTestSupport.h"

namespace propwash::test {
namespace {

constexpr float kHandling = 4.0f;  // the plane's greatest vertical speed, units per second

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A start speed of 0 brings no traffic: the plane flies alone unless a test adds an opponent.
        SavePlane({.id = 2, .startSpeed = 0.0f, .maxSpeed = 0.0f, .controllAbility = kHandling});
        flight.Open();  // the plane exists; nothing has moved yet
    }

    PlayerMoving& Moving() { return *flight.Holder().GetComponent<PlayerMoving>(); }
    PlayerAngles& Angles() { return *flight.PlayerPlane()->GetComponent<PlayerAngles>(); }
    float HolderY() { return flight.Holder().transform().localPosition.y; }
    // Puts an opponent right on the player's plane; the contact comes in the next physics step.
    platform::GameObject& OpponentOnPlayer() {
        platform::GameObject* opponent = flight.OnManager<OpponentsSpawner>().SpawnOpponents(1);
        opponent->transform().SetPosition(flight.PlayerPlane()->transform().position());
        return *opponent;
    }

    FlightScene flight;
};

TEST_F(PlayerTest, PlaneIsTheSelectedTemplateOnItsHolderAtTheLeft) {
    platform::GameObject* plane = flight.PlayerPlane();
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->transform().position().x, -5.0f);
    EXPECT_EQ(plane->transform().position().y, 0.0f);
    EXPECT_EQ(plane->GetComponent<platform::SpriteRenderer>()->sprite->name, "plane_2");
    EXPECT_TRUE(plane->GetComponent<platform::Rigidbody2D>()->isKinematic());
}

TEST_F(PlayerTest, HoldingClimbGainsATenthOfTheMaximumPerStepThenStaysAtTheTop) {
    flight.HoldClimb(true);
    for (int step = 1; step <= 10; ++step) {  // the first frame starts the components and steps once
        flight.Frame();
        EXPECT_NEAR(Moving().VerticalSpeed(), 0.1f * kHandling * static_cast<float>(step), 1e-5f) << step;
    }
    flight.Run(3.0);
    EXPECT_EQ(HolderY(), 4.3f);
    EXPECT_EQ(Moving().VerticalSpeed(), 0.0f);
    flight.Run(1.0);
    EXPECT_EQ(HolderY(), 4.3f);
}

TEST_F(PlayerTest, ReleasingAtTheTopStartsTheDescentAtATenth) {
    flight.HoldClimb(true);
    flight.Run(3.0);
    ASSERT_EQ(HolderY(), 4.3f);
    flight.HoldClimb(false);
    flight.Frame();
    EXPECT_FLOAT_EQ(Moving().VerticalSpeed(), -0.1f * kHandling);
    EXPECT_LT(HolderY(), 4.3f);
}

TEST_F(PlayerTest, WithoutInputThePlaneSinksToTheBottomAndLiftsOffAtATenth) {
    flight.Run(4.0);
    EXPECT_EQ(HolderY(), -4.3f);
    EXPECT_EQ(Moving().VerticalSpeed(), 0.0f);
    flight.Run(1.0);
    EXPECT_EQ(HolderY(), -4.3f);

    flight.HoldClimb(true);
    flight.Frame();
    EXPECT_FLOAT_EQ(Moving().VerticalSpeed(), 0.1f * kHandling);
    EXPECT_GT(HolderY(), -4.3f);
}

TEST_F(PlayerTest, NoseRisesToSevenDegreesWhileClimbingAndSettlesBackToLevel) {
    flight.HoldClimb(true);
    flight.Frames(10);
    EXPECT_NEAR(Angles().Angle(), 2.0f, 1e-4f);
    float highest = 0.0f;
    for (int i = 0; i < 40 && HolderY() < 4.3f; ++i) {
        flight.Frame();
        highest = std::max(highest, Angles().Angle());
    }
    EXPECT_EQ(highest, 7.0f);  // reached exactly, never a step beyond

    // At the top the nose comes down even with the input held.
    flight.Run(3.0);
    ASSERT_EQ(HolderY(), 4.3f);
    EXPECT_EQ(Angles().Angle(), 0.0f);

    flight.HoldClimb(false);
    flight.Run(2.0);
    EXPECT_EQ(flight.PlayerPlane()->transform().localRotation, 0.0f);
}

TEST_F(PlayerTest, TiltKeepsToItsBandOverManyClimbs) {
    for (int climb = 0; climb < 12; ++climb) {
        flight.HoldClimb(climb % 2 == 0);
        for (int i = 0; i < 37; ++i) {
            flight.Frame();
            const float tilt = flight.PlayerPlane()->transform().localRotation;
            ASSERT_GE(tilt, 0.0f);
            ASSERT_LE(tilt, 7.0f);
        }
    }
}

TEST_F(PlayerTest, PausedNothingMovesOrTilts) {
    flight.HoldClimb(true);
    flight.Frames(8);
    const float y = HolderY();
    const float tilt = Angles().Angle();
    const float speed = Moving().VerticalSpeed();
    flight.Find("UIManager")->GetComponent<UIManager>()->OnPauseButtonClick();
    flight.Run(2.0);
    EXPECT_EQ(HolderY(), y);
    EXPECT_EQ(Angles().Angle(), tilt);
    EXPECT_EQ(Moving().VerticalSpeed(), speed);
}

// The page hidden, the phone turned upright or the window left: the flight pauses with its panel
// and stays paused when the player comes back; an ended flight is left alone.
TEST_F(PlayerTest, AFlightSentToTheBackgroundPausesAndStaysPaused) {
    UIManager& ui = *flight.Find("UIManager")->GetComponent<UIManager>();
    flight.Frames(5);
    ASSERT_FALSE(ui.GetPausedStatus());
    EXPECT_EQ(flight.Find("PausePanel"), nullptr) << "hidden while flying";
    flight.engine().SendToBackground();
    flight.Frame();
    EXPECT_TRUE(ui.GetPausedStatus());
    EXPECT_NE(flight.Find("PausePanel"), nullptr) << "the pause panel shows";
    EXPECT_EQ(platform::Time::timeScale(), 0.0f);
    const float y = HolderY();
    flight.Run(3.0);
    EXPECT_TRUE(ui.GetPausedStatus()) << "back in view it waits for the player";
    EXPECT_EQ(HolderY(), y);
    flight.engine().SendToBackground();
    flight.Frame();
    EXPECT_TRUE(ui.GetPausedStatus()) << "a second absence does not resume it";

    ui.ClosePausePanel();
    OpponentOnPlayer();
    flight.Frame();
    ASSERT_TRUE(flight.Manager().IsTheEnd());
    flight.engine().SendToBackground();
    flight.Frame();
    EXPECT_FALSE(ui.GetPausedStatus()) << "an ended flight shows its result, not the pause panel";
}

TEST_F(PlayerTest, FirstContactEndsTheFlightAndTheWreckFallsBurnsAndGoes) {
    platform::GameObject& plane = *flight.PlayerPlane();
    OpponentOnPlayer();
    flight.Frame();
    ASSERT_TRUE(flight.Manager().IsTheEnd());
    EXPECT_TRUE(plane.GetComponent<PlayerCollision>()->IsDead());
    EXPECT_FALSE(plane.GetComponent<platform::Rigidbody2D>()->isKinematic());
    EXPECT_EQ(plane.GetComponent<platform::Rigidbody2D>()->mass, 1.0f);
    EXPECT_NE(plane.FindChild("Fire"), nullptr);

    // The holder sinks out of the band (no border check any more); the nose turns down.
    flight.Run(2.0);
    EXPECT_LT(HolderY(), -4.3f);
    EXPECT_LT(flight.PlayerPlane()->transform().localRotation, -20.0f);
    flight.Run(8.1);
    EXPECT_EQ(flight.PlayerPlane(), nullptr);
    EXPECT_NE(flight.Find("Player"), nullptr);  // the holder stays
}

TEST_F(PlayerTest, LaterContactsHaveNoEffect) {
    OpponentOnPlayer();
    flight.Frame();
    ASSERT_TRUE(flight.Manager().IsTheEnd());
    const int fires = flight.PlayerPlane()->childCount();
    for (int i = 0; i < 3; ++i) {
        OpponentOnPlayer();
        flight.Frames(2);
    }
    EXPECT_EQ(flight.PlayerPlane()->childCount(), fires);
}

}  // namespace
}  // namespace propwash::test
