// Scenery, weather, pause and sound in a real flight scene.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "audio/SoundSource.h"
#include "engine/SceneManager.h"
#include "game/flight/BackgroundMove.h"
#include "game/flight/CheckVolume.h"
#include "game/flight/UIManager.h"
#include "render/SpriteRenderer.h"
#include "scenes/FlightSounds.h"
#include "tests/game/flight/FlightTestSupport.h"
#include "ui/Button.h"

namespace propwash::test {
namespace {

// Steps a real flight scene frame by frame and checks its looping tiles, rain tint, pause, back
// key and engine sound. Each test writes the plane and any volume setting before Open, then runs
// frames and looks the objects up by name. Rain is chosen through the random seed: SeedWithRain
// tries seeds from 1 upwards until the first draw of Range(0, 10) is 9, or is not 9, as asked. The
// search leaves the shared generator seeded and one draw in, so the seed found has to be handed to
// FlightScene.
std::uint32_t SeedWithRain(bool rainy) {
    for (std::uint32_t seed = 1;; ++seed) {
        platform::Random::InitState(seed);
        if ((platform::Random::Range(0, 10) == 9) == rainy) return seed;
    }
}

// Keeps the order of the scene's roots, which is why the tests can take tiles[1] as the middle
// tile. Objects already marked for destruction are left out, so the size counts live tiles.
std::vector<platform::GameObject*> Tiles(FlightScene& flight) {
    std::vector<platform::GameObject*> tiles;
    for (int i = 0; i < flight.scene().rootCount(); ++i) {
        platform::GameObject* root = flight.scene().GetRoot(i);
        if (root->name == "Background" && !root->IsPendingDestroy()) tiles.push_back(root);
    }
    return tiles;
}

// Looks the component up on each call, so the scene must have been opened first.
UIManager& Ui(FlightScene& flight) { return *flight.Find("UIManager")->GetComponent<UIManager>(); }

TEST(SceneryTest, ThreeTilesStartNineteenUnitsApartAndLoopSeamlessly) {
    FlightScene flight;
    SavePlane({});
    flight.Open();
    flight.Frames(1);
    std::vector<platform::GameObject*> tiles = Tiles(flight);
    ASSERT_EQ(tiles.size(), 3u);
    // One tile's speed stands for all three; the spacing checks at the end would fail if they
    // differed.
    const float speed = tiles[0]->GetComponent<BackgroundMove>()->Speed();
    ASSERT_GT(speed, 0.0f);
    // The tiles came with the first frame and start moving with the next.
    EXPECT_EQ(tiles[1]->transform().position().x, 0.0f);

    // From 0 the middle tile reaches -28.5 after 28.5 / speed seconds and re-enters at 28.5.
    const int steps = static_cast<int>(std::lround(28.5f / (speed * 0.02f)));
    // One step lasts 0.02 s. At a speed of 1.5, for example, a tile moves 0.03 a step and needs
    // 950 steps; after 949 it is at -28.47, one step short of the edge.
    flight.Frames(steps - 1);
    EXPECT_FLOAT_EQ(tiles[1]->transform().position().x, -28.5f + speed * 0.02f);
    flight.Frame();
    // The comparison is exact, so a small overshoot past the left edge must not be carried over to
    // the right side.
    EXPECT_EQ(tiles[1]->transform().position().x, 28.5f);

    // A long run lets small errors at each re-entry add up to a visible gap or overlap.
    flight.Run(300.0);
    std::vector<float> xs;
    for (platform::GameObject* tile : tiles) xs.push_back(tile->transform().position().x);
    // Re-entering tiles change places, so the list order no longer says which one is leftmost.
    std::sort(xs.begin(), xs.end());
    // Three tiles of 19 units fill the 57 units from -28.5 to 28.5, so equal gaps here also leave
    // 19 units for the re-entry.
    EXPECT_FLOAT_EQ(xs[1] - xs[0], 19.0f);
    EXPECT_FLOAT_EQ(xs[2] - xs[1], 19.0f);
    for (float x : xs) {
        EXPECT_GE(x, -28.5f);
        EXPECT_LE(x, 28.5f);
    }
}

TEST(SceneryTest, RainyFlightsTintTheTilesAndDryOnesDoNot) {
    for (const bool rainy : {true, false}) {
        SCOPED_TRACE(rainy ? "rainy" : "dry");
        // The seed settles only the first draw after seeding, so this works as long as the rain
        // roll comes before any other draw.
        FlightScene flight(SeedWithRain(rainy));
        SavePlane({});
        flight.Open();
        flight.Frames(1);
        const platform::Color expected =
            rainy ? platform::Color{0.9f, 0.9f, 0.9f, 1.0f} : platform::Color::White();
        for (platform::GameObject* tile : Tiles(flight)) {
            EXPECT_EQ(tile->GetComponent<platform::SpriteRenderer>()->color, expected);
        }
    }
}

TEST(SceneryTest, PausingStopsTheFlightAndResumingGoesOnWhereItStopped) {
    FlightScene flight;
    SavePlane({.startSpeed = 330.0f, .maxSpeed = 500.0f});
    flight.Open();
    flight.Run(1.0);
    GameManager& manager = flight.Manager();
    // Plain copies taken before the pause, since the model itself goes on changing with the
    // flight.
    const float score = manager.Model().score;
    const float speed = manager.Model().currentSpeed;
    const float y = flight.Holder().transform().localPosition.y;
    const int opponents = flight.Opponents().childCount();

    Ui(flight).OnPauseButtonClick();
    EXPECT_TRUE(Ui(flight).GetPausedStatus());
    EXPECT_EQ(platform::Time::timeScale(), 0.0f);
    EXPECT_TRUE(flight.Find("PausePanel")->activeSelf());
    // Frames still run here, but with a time scale of 0 they must add no game time.
    flight.Run(5.0);
    // Exact comparisons: even a single step slipping through the pause would show.
    EXPECT_EQ(manager.Model().score, score);
    EXPECT_EQ(manager.Model().currentSpeed, speed);
    EXPECT_EQ(flight.Holder().transform().localPosition.y, y);
    EXPECT_EQ(flight.Opponents().childCount(), opponents);

    Ui(flight).ClosePausePanel();
    EXPECT_FALSE(Ui(flight).GetPausedStatus());
    EXPECT_EQ(platform::Time::timeScale(), 1.0f);
    // No frame runs between closing and this lookup, so a closed panel must be out of Find's reach
    // at once.
    EXPECT_EQ(flight.Find("PausePanel"), nullptr);
    flight.Run(0.5);
    EXPECT_GT(manager.Model().score, score);
}

TEST(SceneryTest, PauseButtonsAreWiredToTheirHandlers) {
    FlightScene flight;
    int menuBuilds = 0;
    // Stands in for the scene the menu button loads; the counter shows that it is built exactly
    // once.
    platform::SceneManager::RegisterBuilder(1, [&menuBuilds](platform::Scene&) { ++menuBuilds; });
    SavePlane({});
    flight.Open();
    flight.Frames(2);
    // Goes through the button itself, so a handler that is not connected fails here even if the
    // method works when called directly.
    ASSERT_TRUE(flight.Find("PauseButton")->GetComponent<platform::Button>()->Press());
    EXPECT_TRUE(Ui(flight).GetPausedStatus());
    // The panel covers the pause button.
    EXPECT_FALSE(flight.Find("PauseButton")->GetComponent<platform::Button>()->CanBePressed());
    ASSERT_TRUE(flight.Find("ResumeButton")->GetComponent<platform::Button>()->Press());
    EXPECT_FALSE(Ui(flight).GetPausedStatus());

    // Pauses again so that the time scale is 0 when the menu button is pressed; otherwise the
    // check for 1 below would prove nothing.
    flight.Find("PauseButton")->GetComponent<platform::Button>()->Press();
    ASSERT_TRUE(flight.Find("MenuButton")->GetComponent<platform::Button>()->Press());
    EXPECT_EQ(platform::Time::timeScale(), 1.0f);  // the menu never opens paused
    flight.Frames(1);
    EXPECT_EQ(platform::SceneManager::GetActiveSceneIndex(), 1);
    EXPECT_EQ(menuBuilds, 1);
    EXPECT_EQ(PlayerPrefsSafe::HasKey(keys::Money), false);  // a flight left this way saves nothing
}

TEST(SceneryTest, TheBackKeyPausesAndResumes) {
    FlightScene flight;
    SavePlane({});
    flight.Open();
    flight.Frames(2);
    // The key press is only queued here; the next frame handles it.
    flight.engine().input().PressBack();
    flight.Frame();
    EXPECT_TRUE(Ui(flight).GetPausedStatus());
    flight.engine().input().PressBack();
    flight.Frame();
    EXPECT_FALSE(Ui(flight).GetPausedStatus());
}

TEST(SceneryTest, AFirstStartStoresFullVolumeAndPlaysTheEngine) {
    FlightScene flight;
    SavePlane({.id = 4});
    flight.Open();
    flight.Frames(1);
    // The fallback of -1 would come back if the key were missing, so reading 1 proves that the
    // start stored it.
    EXPECT_EQ(PlayerPrefsSafe::GetPlainFloat(keys::SoundVolume, -1.0f), 1.0f);
    auto* source = flight.Find("EngineSound")->GetComponent<platform::SoundSource>();
    EXPECT_EQ(source->volume(), 1.0f);
    EXPECT_EQ(source->clip(), FlightSounds::Propeller());
    EXPECT_TRUE(source->loop());
}

TEST(SceneryTest, JetsAndTheRocketPlaneGetTheirOwnEngineClips) {
    struct Case {
        int id;
        platform::AudioClipPtr clip;
    };
    // Plane 20 lies between jet 19 and rocket plane 21 and still has the propeller, so the clip
    // depends on single ids and not on a range.
    const std::vector<Case> cases{{13, FlightSounds::Jet()}, {19, FlightSounds::Jet()}, {27, FlightSounds::Jet()},
                                  {34, FlightSounds::Jet()}, {37, FlightSounds::Jet()}, {21, FlightSounds::Rocket()},
                                  {20, FlightSounds::Propeller()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FlightScene flight;
        SavePlane({.id = c.id});
        flight.Open();
        flight.Frames(1);
        EXPECT_EQ(flight.Find("EngineSound")->GetComponent<platform::SoundSource>()->clip(), c.clip);
    }
}

TEST(SceneryTest, ASavedVolumeOfZeroRemovesTheFlightsSoundButNotAMenuSound) {
    FlightScene flight;
    // A stored 0 is not the same as a missing key, which a first start replaces with 1.
    PlayerPrefsSafe::SetPlainFloat(keys::SoundVolume, 0.0f);
    SavePlane({});
    flight.Open();
    flight.Frames(1);
    EXPECT_EQ(flight.Find("EngineSound"), nullptr);
    // The controller skips its sound steps; pausing and the end still work.
    Ui(flight).OnPauseButtonClick();
    Ui(flight).ClosePausePanel();
    flight.Manager().TheEndGame();
    EXPECT_TRUE(flight.Manager().IsTheEnd());

    platform::GameObject* menuSound = nullptr;
    flight.scene().Build([&] {
        menuSound = flight.scene().CreateObject("MenuMusic");
        menuSound->AddComponent<platform::SoundSource>();
        // With true, a volume of 0 silences the source and keeps its object, whereas the flight's
        // engine sound is removed.
        menuSound->AddComponent<CheckVolume>()->Configure(keys::SoundVolume, true);
    });
    flight.Frames(1);
    EXPECT_NE(flight.Find("MenuMusic"), nullptr);
    EXPECT_EQ(menuSound->GetComponent<platform::SoundSource>()->volume(), 0.0f);
}

TEST(SceneryTest, APartialVolumeIsApplied) {
    FlightScene flight;
    PlayerPrefsSafe::SetPlainFloat(keys::SoundVolume, 0.25f);
    SavePlane({});
    flight.Open();
    flight.Frames(1);
    // 0.25 has an exact float value, so it can be compared without a tolerance.
    EXPECT_EQ(flight.Find("EngineSound")->GetComponent<platform::SoundSource>()->volume(), 0.25f);
}

}  // namespace
}  // namespace propwash::test
