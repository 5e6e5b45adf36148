// Where the flight's panels put their widgets, at the window shapes players use: each title inside
// its window's header band, everything else between the band and the window's bottom rim, and the
// whole window on the screen. With PROPWASH_SCREENSHOT_DIR set, each case is also kept as a picture.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/ObjectPath.h"
#include "game/art/SpriteLibrary.h"
#include "game/flight/OpponentsSpawner.h"
#include "game/flight/PlayerAngles.h"
#include "game/flight/PlayerMoving.h"
#include "game/flight/UIManager.h"
#include "host/SceneDrawer.h"
#include "render/OffscreenRenderer.h"
#include "scenes/FlightLaunch.h"
#include "tests/game/flight/FlightTestSupport.h"
#include "tests/support/ShippedContent.h"
#include "ui/Canvas.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"
#include "ui/UiLayout.h"

namespace propwash::test {
namespace {

using platform::Rect;

// The panel picture: a rim of 3 % and a header band of 14 % of its height at the top, a rim of about
// 2.3 % of its width at the sides (3 % of its 760-pixel height on a 1000-pixel width).
constexpr float kRim = 0.03f;
constexpr float kHeader = 0.14f;
constexpr float kSideRim = 0.03f * 760.0f / 1000.0f;

struct Screen {
    int width;
    int height;
};

const std::vector<Screen> kScreens{{1920, 1080}, {1280, 720}, {1440, 1080}, {800, 600}};

std::string Describe(const Screen& screen) {
    return std::to_string(screen.width) + "x" + std::to_string(screen.height);
}

std::string Describe(const Rect& rect) {
    return "(" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " + std::to_string(rect.width) + " x " +
           std::to_string(rect.height) + ")";
}

class FlightLayoutTest : public ::testing::Test {
protected:
    void Open(const Screen& screen) {
        _screen = screen;
        _flight.reset();  // one engine at a time
        _flight = std::make_unique<FlightScene>(5);
        _flight->engine().SetScreenSize(screen.width, screen.height);
        std::string error;
        ASSERT_TRUE(FlightLaunch::PreparePlane(propwash::testing::ShippedContent().planes, 3, error)) << error;
        _flight->Open();
        _flight->Frames(10);
    }

    FlightScene& Flight() { return *_flight; }
    platform::Vector2 CanvasSize() const {
        return platform::Canvas::ReferenceSizeFor(_screen.width, _screen.height);
    }
    Rect RectAt(const std::string& path) {
        platform::GameObject* object = platform::ObjectPath::Find(_flight->scene(), path);
        EXPECT_NE(object, nullptr) << path;
        return object ? platform::UiLayout::RectOf(*object, CanvasSize()) : Rect{};
    }

    // The title inside the header band; the window's other direct children below the band and
    // inside the rims; the window on the screen.
    void ExpectWindowLaidOut(const std::string& window, const std::vector<std::string>& body) {
        const std::string where = Describe(_screen) + " " + window;
        const Rect frame = RectAt(window);
        const platform::Vector2 canvas = CanvasSize();
        EXPECT_GE(frame.x, 0.0f) << where << " " << Describe(frame);
        EXPECT_LE(frame.xMax(), canvas.x) << where << " " << Describe(frame);
        EXPECT_GE(frame.y, 0.0f) << where << " " << Describe(frame);
        EXPECT_LE(frame.yMax(), canvas.y) << where << " " << Describe(frame);

        const float bandTop = frame.y + kRim * frame.height;
        const float bandBottom = frame.y + (kRim + kHeader) * frame.height;
        const Rect title = RectAt(window + "/Title");
        EXPECT_GE(title.y, bandTop) << where << " title " << Describe(title);
        EXPECT_LE(title.yMax(), bandBottom) << where << " title " << Describe(title);

        for (const std::string& child : body) {
            const Rect rect = RectAt(window + "/" + child);
            const std::string what = where + " " + child + " " + Describe(rect);
            EXPECT_GE(rect.y, bandBottom) << what;
            EXPECT_LE(rect.yMax(), frame.yMax() - kRim * frame.height) << what;
            EXPECT_GE(rect.x, frame.x + kSideRim * frame.width) << what;
            EXPECT_LE(rect.xMax(), frame.xMax() - kSideRim * frame.width) << what;
        }
    }

    void Keep(const std::string& name) {
        const char* keep = std::getenv("PROPWASH_SCREENSHOT_DIR");
        if (!keep) return;
        auto renderer = platform::OffscreenRenderer::Create(_screen.width, _screen.height);
        if (!renderer) return;
        platform::SceneDrawer().Draw(_flight->scene(), *renderer);
        renderer->SavePng((std::filesystem::path(keep) / (name + "-" + Describe(_screen) + ".png")).string());
    }

private:
    Screen _screen{};
    std::unique_ptr<FlightScene> _flight;
};

TEST_F(FlightLayoutTest, ThePausePanelKeepsItsTitleInTheHeaderAndItsButtonsBelowIt) {
    for (const Screen& screen : kScreens) {
        Open(screen);
        Flight().Find("UIManager")->GetComponent<UIManager>()->OnPauseButtonClick();
        Flight().Frames(2);
        ExpectWindowLaidOut("Canvas/PausePanel/Window", {"ResumeButton", "MenuButton"});
        Keep("pause");
    }
}

TEST_F(FlightLayoutTest, TheResultPanelFitsTheScreenWithItsFiguresBetweenTheHeaderAndTheRim) {
    std::vector<std::string> body{"ResultsText", "PlaneName", "PlaneImage", "RestartButton", "ToMenuButton"};
    for (int i = 0; i < 6; ++i) body.push_back("Stat[" + std::to_string(i) + "]");
    for (const Screen& screen : kScreens) {
        Open(screen);
        Flight().Manager().TheEndGame();
        Flight().Frames(5);
        ExpectWindowLaidOut("Canvas/ScoreTable/Window", body);
        // Nothing in the panel overlaps: the plane's name, its picture, the figures and the buttons.
        const Rect name = RectAt("Canvas/ScoreTable/Window/PlaneName");
        const Rect picture = RectAt("Canvas/ScoreTable/Window/PlaneImage");
        const Rect firstStat = RectAt("Canvas/ScoreTable/Window/Stat[0]");
        const Rect lastStat = RectAt("Canvas/ScoreTable/Window/Stat[5]");
        const Rect button = RectAt("Canvas/ScoreTable/Window/ToMenuButton");
        EXPECT_LE(name.yMax(), picture.y) << Describe(screen);
        EXPECT_LE(picture.yMax(), firstStat.y + 1.0f) << Describe(screen);
        EXPECT_LE(lastStat.yMax(), button.y) << Describe(screen);
        Keep("result");
    }
}

// The band where planes fly, as high as a plane's centre goes plus the half height of the tallest
// plane picture at its steepest climb, in world units.
float FlightBandTop() {
    const float tilt = PlayerAngles::kMaxTilt * 3.14159265f / 180.0f;
    float halfHeight = 0.0f;
    for (const PlaneSpec& plane : propwash::testing::ShippedContent().planes.Planes()) {
        const platform::SpritePtr picture = art::SpriteLibrary::Plane(plane);
        const float tilted = 0.5f * (picture->WorldWidth() * std::sin(tilt) + picture->WorldHeight() * std::cos(tilt));
        halfHeight = std::max(halfHeight, tilted);
    }
    return std::max(PlayerMoving::kTop, OpponentsSpawner::kBandTop) + halfHeight;
}

TEST_F(FlightLayoutTest, TheScoreStripAndThePauseButtonStayAboveTheFlightBandOnOneLine) {
    const float bandTop = FlightBandTop();
    for (const Screen& screen : {Screen{1920, 1080}, Screen{1440, 1080}, Screen{2520, 1080}}) {
        Open(screen);
        const platform::Camera::View view = platform::Camera::CurrentView();
        // Canvas pixels from the top of the screen (the canvas is 1080 tall at every width).
        const float pixelsPerUnit = CanvasSize().y / (2.0f * view.halfHeight);
        const float bandTopFromTop = (view.center.y + view.halfHeight - bandTop) * pixelsPerUnit;
        EXPECT_LE(view.center.y - view.halfHeight, -bandTop) << Describe(screen) << ": the band's bottom is shown";

        const Rect strip = RectAt("Canvas/Hud");
        EXPECT_EQ(strip.x, 0.0f) << Describe(screen);
        EXPECT_EQ(strip.width, CanvasSize().x) << Describe(screen);
        EXPECT_LE(strip.yMax(), bandTopFromTop) << Describe(screen) << " strip " << Describe(strip);
        const Rect pause = RectAt("Canvas/PauseButton");
        EXPECT_LE(pause.yMax(), strip.yMax()) << Describe(screen) << " pause " << Describe(pause);
        EXPECT_GE(pause.y, strip.y) << Describe(screen) << " pause " << Describe(pause);

        // Left to right on the one line: score, record caption, record, pause button.
        const Rect score = RectAt("Canvas/Hud/ScoreText");
        const Rect caption = RectAt("Canvas/Hud/RecordCaption");
        const Rect record = RectAt("Canvas/Hud/RecordText");
        for (const Rect& part : {score, caption, record}) {
            EXPECT_GE(part.y, strip.y) << Describe(screen) << " " << Describe(part);
            EXPECT_LE(part.yMax(), strip.yMax()) << Describe(screen) << " " << Describe(part);
        }
        EXPECT_LE(score.xMax(), caption.x) << Describe(screen);
        EXPECT_LE(caption.xMax(), record.x) << Describe(screen);
        EXPECT_LE(record.xMax(), pause.x) << Describe(screen);
        EXPECT_LE(pause.xMax(), CanvasSize().x) << Describe(screen);
        Keep("strip");
    }
}

TEST_F(FlightLayoutTest, TheScoreStripLeavesWithItsLabelsAtTheEndOfTheFlight) {
    Open(kScreens.front());
    const platform::GameObject* backing = platform::ObjectPath::Find(Flight().scene(), "Canvas/Hud/Backing");
    ASSERT_NE(backing, nullptr);
    EXPECT_TRUE(backing->activeInHierarchy());
    Flight().Manager().TheEndGame();
    Flight().Frames(2);
    EXPECT_FALSE(backing->activeInHierarchy());
}

}  // namespace
}  // namespace propwash::test
