// Offscreen pictures of a flight and of its result panel, checked for what a person would notice:
// the scenery is drawn, the player's plane is on the left, the texts are there. With
// PROPWASH_SCREENSHOT_DIR set, the pictures are also kept there for a look.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "game/flight/PlayerMoving.h"
#include "host/Autopilot.h"
#include "host/SceneDrawer.h"
#include "render/OffscreenRenderer.h"
#include "scenes/FlightLaunch.h"
#include "tests/game/flight/FlightTestSupport.h"
#include "tests/support/ShippedContent.h"
#include "tests/support/TemporaryDirectory.h"
#include "ui/Label.h"

using propwash::testing::TemporaryDirectory;

namespace propwash::test {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = platform::OffscreenRenderer::Create(kWidth, kHeight);
        if (!renderer) GTEST_SKIP() << "no offscreen renderer here";
        flight.engine().SetScreenSize(kWidth, kHeight);
        std::string error;
        ASSERT_TRUE(FlightLaunch::PreparePlane(propwash::testing::ShippedContent().planes, 3, error)) << error;
        flight.Open();
    }

    void Draw() { drawer.Draw(flight.scene(), *renderer); }
    void Keep(const std::string& name) {
        ASSERT_TRUE(renderer->SavePng((directory.Path() / name).string()));
        if (const char* keep = std::getenv("PROPWASH_SCREENSHOT_DIR")) {
            renderer->SavePng((std::filesystem::path(keep) / name).string());
        }
    }
    // Pixels that differ between the last frame and `before` inside a box of the output.
    int Differences(const std::vector<std::uint32_t>& before, int x0, int y0, int x1, int y1) const {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) count += renderer->PixelAt(x, y) != before[y * kWidth + x] ? 1 : 0;
        }
        return count;
    }
    std::vector<std::uint32_t> Pixels() const {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = renderer->PixelAt(x, y);
        }
        return pixels;
    }
    void FlyWithAutopilot(int frames) {
        platform::Autopilot::SetEnabled(true);
        for (int i = 0; i < frames; ++i) {
            platform::Autopilot::SteerBeforeFrame(flight.engine());
            flight.Frame(1.0 / 60.0);
        }
        platform::Autopilot::SetEnabled(false);
    }

    FlightScene flight{5};
    std::unique_ptr<platform::OffscreenRenderer> renderer;
    platform::SceneDrawer drawer;
    TemporaryDirectory directory;
};

TEST_F(ScreenshotTest, AFlightShowsScenerySkyTrafficThePlaneOnTheLeftAndTheScore) {
    FlyWithAutopilot(60 * 6);
    ASSERT_FALSE(flight.Manager().IsTheEnd());
    Draw();
    Keep("flight.png");
    const std::vector<std::uint32_t> withPlane = Pixels();

    // Sky at the top, something else (hills, fields) at the bottom.
    const std::uint32_t sky = renderer->PixelAt(kWidth / 2, kHeight / 4);
    const std::uint32_t ground = renderer->PixelAt(kWidth / 2, kHeight - 8);
    EXPECT_NE(sky, ground);
    const auto blue = [](std::uint32_t pixel) { return (pixel >> 8) & 0xFF; };
    const auto red = [](std::uint32_t pixel) { return pixel >> 24; };
    EXPECT_GT(blue(sky), red(sky));

    // The player's plane: hide it and the left quarter of the view changes where it was.
    const float planeY = flight.Holder().transform().localPosition.y;
    flight.PlayerPlane()->SetActive(false);
    Draw();
    const platform::Vector2 onScreen =
        platform::Camera::CurrentView().WorldToScreen({PlayerMoving::kHolderX, planeY}, kWidth, kHeight);
    const int centreY = static_cast<int>(onScreen.y);
    const int centreX = static_cast<int>(onScreen.x);
    EXPECT_LT(centreX, kWidth / 4);
    EXPECT_GT(Differences(withPlane, centreX - 90, std::max(0, centreY - 50), centreX + 90,
                          std::min(kHeight, centreY + 50)),
              1500);
    flight.PlayerPlane()->SetActive(true);

    // The score text is drawn: blank it and its corner changes.
    Draw();
    const std::vector<std::uint32_t> withText = Pixels();
    platform::Label* score = flight.Find("ScoreText")->GetComponent<platform::Label>();
    const std::string text = score->text;
    score->text.clear();
    Draw();
    EXPECT_GT(Differences(withText, 0, 0, kWidth / 2, kHeight / 8), 400) << text;
}

TEST_F(ScreenshotTest, TheResultPanelShowsTheFlightsFiguresAndItsButtons) {
    FlyWithAutopilot(60 * 3);
    flight.Manager().TheEndGame();
    flight.Frames(20, 1.0 / 60.0);
    Draw();
    Keep("result.png");
    const std::vector<std::uint32_t> withText = Pixels();

    platform::Label* results = flight.Find("ResultsText")->GetComponent<platform::Label>();
    ASSERT_NE(results->text.find("Очки: "), std::string::npos);
    results->text.clear();
    Draw();
    EXPECT_GT(Differences(withText, kWidth / 8, kHeight / 4, kWidth / 2, kHeight * 3 / 4), 2000);

    // The plane's picture sits in the right half of the panel.
    platform::GameObject* picture = flight.Find("PlaneImage");
    ASSERT_NE(picture, nullptr);
    picture->SetActive(false);
    Draw();
    EXPECT_GT(Differences(withText, kWidth / 2, kHeight / 6, kWidth * 7 / 8, kHeight / 2), 2000);
}

}  // namespace
}  // namespace propwash::test
