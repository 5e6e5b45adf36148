// The screen-shape switch at its boundaries, and the compact shape of the menu on a landscape phone
// (844×390 points at three pixels a point): every button a thumb's size, every text readable. With
// PROPWASH_SCREENSHOT_DIR set, the picture is kept there for a look.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/menu/ScreenShapeLayout.h"
#include "host/SceneDrawer.h"
#include "render/OffscreenRenderer.h"
#include "tests/game/menu/MenuTestSupport.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Label.h"
#include "ui/UiLayout.h"

namespace propwash::test {
namespace {

using Shape = ScreenShapeLayout::Shape;

struct ShapeCase {
    float canvasWidth;
    float heightPoints;
    Shape shape;
};

TEST(ScreenShapeLayoutTest, ShapeSwitchesJustBelowTheShortHeightAndTheNarrowWidth) {
    const float below = std::nextafter(ScreenShapeLayout::kShortBelowPoints, 0.0f);
    const ShapeCase cases[] = {
        {2337.0f, below, Shape::Short},                                  // a landscape phone, just short
        {2337.0f, ScreenShapeLayout::kShortBelowPoints, Shape::Wide},    // at the boundary: the desktop look
        {1440.0f, below, Shape::Short},                                  // short and narrow: short wins
        {1440.0f, ScreenShapeLayout::kShortBelowPoints, Shape::Narrow},  // 4:3 at 500 points
        {1699.0f, 1080.0f, Shape::Narrow},
        {1700.0f, 1080.0f, Shape::Wide},
    };
    for (const ShapeCase& c : cases) {
        EXPECT_EQ(ScreenShapeLayout::ShapeFor({c.canvasWidth, 1080.0f}, c.heightPoints, 1700.0f), c.shape)
            << c.canvasWidth << " wide, " << c.heightPoints << " points tall";
    }
}

struct Phone {
    int width;
    int height;
    float pixelsPerPoint;
};

class CompactMenuTest : public ::testing::TestWithParam<Phone> {
protected:
    void SetUp() override {
        MenuScene::SkipChangelog();
        // Signed in, with a few planes and flights: every button of the column is shown.
        for (int id : {3, 7, 12}) Own(id);
        PlayerPrefsSafe::SetFloat(keys::TotalGamesPlayer, 6.0f);
        StoreFloat(keys::TotalGames, 0, 6.0f);
        menu.AddBackend(true);
        menu.engine().SetScreenSize(GetParam().width, GetParam().height);
        menu.engine().SetPixelsPerPoint(GetParam().pixelsPerPoint);
        menu.OpenAndSettle();
    }
    float PointsPerReference() const {
        return platform::Canvas::ScaleFor(GetParam().width, GetParam().height) / GetParam().pixelsPerPoint;
    }
    bool Short() const { return GetParam().height / GetParam().pixelsPerPoint < ScreenShapeLayout::kShortBelowPoints; }
    void Keep(const std::string& what) {
        const char* keep = std::getenv("PROPWASH_SCREENSHOT_DIR");
        if (!keep) return;
        auto renderer = platform::OffscreenRenderer::Create(GetParam().width, GetParam().height);
        if (!renderer) return;
        platform::SceneDrawer drawer;
        drawer.Draw(menu.scene(), *renderer);
        renderer->SavePng((std::filesystem::path(keep) / (what + "-" + std::to_string(GetParam().width) + "x" +
                                                          std::to_string(GetParam().height) + ".png"))
                              .string());
    }
    // Every pressable button at least a thumb's size and the gap apart from the others, every text
    // at the smallest size, in points.
    void ExpectThumbSized(const std::string& where) {
        const float k = PointsPerReference();
        std::vector<std::pair<platform::Rect, std::string>> pressable;
        menu.scene().VisitActiveComponents([&](platform::Component& component) {
            if (auto* button = dynamic_cast<platform::Button*>(&component)) {
                const platform::Rect box = platform::UiLayout::RectOf(button->gameObject());
                if (button->CanBePressed()) pressable.emplace_back(box, button->gameObject().name);
                EXPECT_GE(box.width * k + 0.01f, ScreenShapeLayout::kSmallestTargetPoints)
                    << where << ": " << button->handlerName;
                EXPECT_GE(box.height * k + 0.01f, ScreenShapeLayout::kSmallestTargetPoints)
                    << where << ": " << button->handlerName;
            } else if (auto* label = dynamic_cast<platform::Label*>(&component)) {
                EXPECT_GE(label->fontSize * k + 0.01f, ScreenShapeLayout::kSmallestTextPoints)
                    << where << ": " << label->text;
            }
            return true;
        });
        const float gap = ScreenShapeLayout::kTargetGapPoints / k - 0.5f;
        for (std::size_t i = 0; i < pressable.size(); ++i) {
            for (std::size_t j = i + 1; j < pressable.size(); ++j) {
                const platform::Rect& a = pressable[i].first;
                const platform::Rect& b = pressable[j].first;
                const bool apart =
                    a.xMax() + gap <= b.x || b.xMax() + gap <= a.x || a.yMax() + gap <= b.y || b.yMax() + gap <= a.y;
                EXPECT_TRUE(apart) << where << ": " << pressable[i].second << " and " << pressable[j].second
                                   << " closer than " << ScreenShapeLayout::kTargetGapPoints << " points";
            }
        }
    }

    MenuScene menu;
};

TEST_P(CompactMenuTest, EveryButtonAndTextOfTheMenuAndShopIsThumbSizedOnAShortScreen) {
    Keep("compact-menu");
    if (!Short()) {
        // The desktop look stays: the menu's small captions keep their own size.
        bool smaller = false;
        menu.scene().VisitActiveComponents([&](platform::Component& component) {
            auto* label = dynamic_cast<platform::Label*>(&component);
            if (label && label->fontSize * PointsPerReference() < ScreenShapeLayout::kSmallestTextPoints)
                smaller = true;
            return true;
        });
        EXPECT_TRUE(smaller);
        return;
    }
    ExpectThumbSized("menu");
    menu.Click("OnShopButtonCLick");
    menu.Frames(3);
    Keep("compact-shop");
    ExpectThumbSized("shop");
    menu.Escape();
    menu.Click("OnTasksButtonCLick");
    menu.Frames(3);
    Keep("compact-tasks");
    ExpectThumbSized("tasks");
}

TEST(CompactMenuSwitchTest, GrowingTallGivesTheDesktopSizesBack) {
    MenuScene::SkipChangelog();
    MenuScene menu;
    menu.engine().SetScreenSize(1920, 1080);
    menu.OpenAndSettle();
    std::vector<float> own;
    menu.scene().VisitActiveComponents([&](platform::Component& component) {
        if (auto* label = dynamic_cast<platform::Label*>(&component)) own.push_back(label->fontSize);
        return true;
    });
    menu.engine().SetScreenSize(2532, 1170);
    menu.engine().SetPixelsPerPoint(3.0f);
    menu.Frames(2);
    menu.engine().SetScreenSize(1920, 1080);
    menu.engine().SetPixelsPerPoint(1.0f);
    menu.Frames(2);
    std::vector<float> back;
    menu.scene().VisitActiveComponents([&](platform::Component& component) {
        if (auto* label = dynamic_cast<platform::Label*>(&component)) back.push_back(label->fontSize);
        return true;
    });
    EXPECT_EQ(back, own);
}

INSTANTIATE_TEST_SUITE_P(Phones, CompactMenuTest, ::testing::Values(Phone{2532, 1170, 3.0f}, Phone{2532, 1500, 3.0f}));

}  // namespace
}  // namespace propwash::test
