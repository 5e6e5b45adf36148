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
#include "scenes/WidgetKit.h"
#include "tests/game/menu/MenuTestSupport.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"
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

// A widget placed by its anchors in the canvas, moved into the canvas less the insets: its edges keep
// their distance to the inset rectangle's edges exactly, stretched ones lose both insets.
TEST(SafeAreaTest, InsetPlacementKeepsEachEdgeItsDistanceInsideTheInsetRectangle) {
    using Placement = ScreenShapeLayout::Placement;
    const platform::Rect canvas{0.0f, 0.0f, 2337.0f, 1080.0f};
    const platform::SafeAreaInsets insets{130.0f, 20.0f, 90.0f, 58.0f};  // reference pixels
    const platform::Rect safe{130.0f, 20.0f, 2337.0f - 220.0f, 1080.0f - 78.0f};
    struct InsetCase {
        const char* what;
        Placement placement;
        platform::Rect expected;
    };
    const InsetCase cases[] = {
        // anchored top-right, flush with the corner: flush with the safe rectangle's corner
        {"top-right corner", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {200, 100}}, {safe.xMax() - 200, safe.y, 200, 100}},
        // bottom-left, 10 in from both edges: 10 in from the safe edges
        {"bottom-left", {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {300, 80}}, {safe.x + 10, safe.yMax() - 90, 300, 80}},
        // a bar stretched along the top
        {"top bar", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120}}, {safe.x, safe.y, safe.width, 120}},
        // centred: the centre of the safe rectangle
        {"centred",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}},
         {safe.x + safe.width / 2 - 200, safe.y + safe.height / 2 - 100, 400, 200}},
        // a window filling its parent less a margin
        {"margined window",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -60}},
         {safe.x + 50, safe.y + 30, safe.width - 100, safe.height - 60}},
    };
    for (const InsetCase& c : cases) {
        const Placement inset = ScreenShapeLayout::InsetPlacement(c.placement, insets);
        platform::RectTransform rect;
        rect.anchorMin = inset.anchorMin;
        rect.anchorMax = inset.anchorMax;
        rect.pivot = inset.pivot;
        rect.anchoredPosition = inset.anchoredPosition;
        rect.sizeDelta = inset.sizeDelta;
        const platform::Rect got = rect.ComputeRect(canvas);
        EXPECT_NEAR(got.x, c.expected.x, 1e-3f) << c.what;
        EXPECT_NEAR(got.y, c.expected.y, 1e-3f) << c.what;
        EXPECT_NEAR(got.width, c.expected.width, 1e-3f) << c.what;
        EXPECT_NEAR(got.height, c.expected.height, 1e-3f) << c.what;
        EXPECT_EQ(ScreenShapeLayout::InsetPlacement(c.placement, {}), c.placement) << c.what << ": no insets, no move";
    }
    // Only a layer that fills its parent exactly keeps the whole screen.
    EXPECT_TRUE(ScreenShapeLayout::FillsParent({{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}));
    EXPECT_FALSE(ScreenShapeLayout::FillsParent({{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-1, 0}}));
    EXPECT_FALSE(ScreenShapeLayout::FillsParent({{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 1}, {0, 0}}));
}

// A phone with a notch on the left and the home indicator below (844×390 points at three pixels a
// point): every button of the menu and its panels inside the safe rectangle, the background still
// the whole screen, and everything back in its own place when the insets go.
TEST(SafeAreaTest, TheMenuKeepsItsButtonsInsideTheSafeAreaAndItsBackgroundOnTheWholeScreen) {
    MenuScene menu;
    MenuScene::SkipChangelog();
    for (int id : {3, 7, 12}) Own(id);
    PlayerPrefsSafe::SetFloat(keys::TotalGamesPlayer, 6.0f);
    StoreFloat(keys::TotalGames, 0, 6.0f);
    menu.AddBackend(true);
    menu.engine().SetScreenSize(2532, 1170);
    menu.engine().SetPixelsPerPoint(3.0f);
    menu.OpenAndSettle();
    const auto rects = [&menu] {
        std::vector<platform::Rect> all;
        menu.scene().VisitActiveComponents([&](platform::Component& component) {
            if (auto* rect = dynamic_cast<platform::RectTransform*>(&component))
                all.push_back(platform::UiLayout::RectOf(rect->gameObject()));
            return true;
        });
        return all;
    };
    const std::vector<platform::Rect> own = rects();
    const platform::SafeAreaInsets points{47.0f, 0.0f, 47.0f, 21.0f};
    menu.engine().SetSafeAreaInsets(points);
    menu.Frames(2);
    const float perPoint = ScreenShapeLayout::ReferencePerPoint();
    const platform::Vector2 canvas = platform::Canvas::ReferenceSize();
    const platform::Rect safe{points.left * perPoint, points.top * perPoint,
                              canvas.x - (points.left + points.right) * perPoint,
                              canvas.y - (points.top + points.bottom) * perPoint};
    const auto expectInside = [&](const std::string& where) {
        int buttons = 0;
        menu.scene().VisitActiveComponents([&](platform::Component& component) {
            auto* button = dynamic_cast<platform::Button*>(&component);
            if (!button) return true;
            const platform::Rect box = platform::UiLayout::RectOf(button->gameObject());
            ++buttons;
            EXPECT_TRUE(box.x >= safe.x - 0.01f && box.y >= safe.y - 0.01f && box.xMax() <= safe.xMax() + 0.01f &&
                        box.yMax() <= safe.yMax() + 0.01f)
                << where << ": " << button->handlerName << " at " << box.x << "," << box.y << " " << box.width << "×"
                << box.height;
            return true;
        });
        EXPECT_GT(buttons, 0) << where;
        const platform::Rect background = platform::UiLayout::RectOf(*menu.At("Canvas/Background"));
        EXPECT_EQ(background.width, canvas.x) << where;
        EXPECT_EQ(background.height, canvas.y) << where;
    };
    expectInside("menu");
    menu.engine().SetSafeAreaInsets({});
    menu.Frames(2);
    const std::vector<platform::Rect> back = rects();
    ASSERT_EQ(back.size(), own.size());
    for (std::size_t i = 0; i < own.size(); ++i) {
        EXPECT_EQ(back[i].x, own[i].x) << i;
        EXPECT_EQ(back[i].y, own[i].y) << i;
        EXPECT_EQ(back[i].width, own[i].width) << i;
        EXPECT_EQ(back[i].height, own[i].height) << i;
    }
    menu.engine().SetSafeAreaInsets(points);
    menu.Click("OnShopButtonCLick");
    menu.Frames(3);
    expectInside("shop");
}

// The layout runs on a change, not every frame: whatever changes between two frames (a label
// refitted below the smallest text, a button made later, a top-level widget moved by other code)
// is floored and inset again by the next frame; a size just above the floor is left as it is.
TEST(SafeAreaTest, AnyChangeIsFlooredAndInsetAgainByTheNextFrame) {
    MenuScene menu;
    MenuScene::SkipChangelog();
    menu.engine().SetScreenSize(2532, 1170);
    menu.engine().SetPixelsPerPoint(3.0f);
    const platform::SafeAreaInsets points{47.0f, 0.0f, 47.0f, 21.0f};
    menu.engine().SetSafeAreaInsets(points);
    menu.OpenAndSettle();
    const float perPoint = ScreenShapeLayout::ReferencePerPoint();
    const float smallestText = ScreenShapeLayout::kSmallestTextPoints * perPoint;
    const float smallestTarget = ScreenShapeLayout::kSmallestTargetPoints * perPoint;

    auto& title = *menu.At("Canvas/TopBar/Title")->GetComponent<platform::Label>();
    const struct {
        float set;
        float expected;
    } fonts[] = {{std::nextafter(smallestText, 0.0f), smallestText}, {smallestText + 0.5f, smallestText + 0.5f}};
    for (const auto& font : fonts) {
        title.fontSize = font.set;
        menu.Frame();
        EXPECT_EQ(title.fontSize, font.expected) << font.set;
    }

    platform::GameObject& late = *menu.scene().CreateObject("Late", menu.At("Canvas"));
    late.AddComponent<platform::RectTransform>()->Place({0.5f, 0.5f}, {0.0f, 0.0f}, {20.0f, 20.0f});
    late.AddComponent<platform::Image>();
    late.AddComponent<platform::Button>();
    menu.Frame();
    const platform::Rect box = platform::UiLayout::RectOf(late);
    EXPECT_GE(box.width, smallestTarget - 0.01f);
    EXPECT_GE(box.height, smallestTarget - 0.01f);

    auto& bar = *menu.At("Canvas/TopBar")->GetComponent<platform::RectTransform>();
    const ScreenShapeLayout::Placement moved{bar.anchorMin, bar.anchorMax, bar.pivot, {0.0f, -50.0f}, {0.0f, 120.0f}};
    bar.anchoredPosition = moved.anchoredPosition;
    bar.sizeDelta = moved.sizeDelta;
    menu.Frame();
    const ScreenShapeLayout::Placement expected = ScreenShapeLayout::InsetPlacement(
        moved, {points.left * perPoint, points.top * perPoint, points.right * perPoint, points.bottom * perPoint});
    EXPECT_EQ(bar.anchoredPosition.x, expected.anchoredPosition.x);
    EXPECT_EQ(bar.anchoredPosition.y, expected.anchoredPosition.y);
    EXPECT_EQ(bar.sizeDelta.x, expected.sizeDelta.x);
    EXPECT_EQ(bar.sizeDelta.y, expected.sizeDelta.y);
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

// The shop's card rows and the collection's cards on a landscape phone (and on one just tall enough
// for the desktop look) lie inside their window's faint inner line, 8 reference pixels clear of it
// (the line is a share of the window's width, so fixed margins from the window's edge crossed it),
// and clear of the header's divider.
TEST_P(CompactMenuTest, TheShopsRowsAndTheCollectionsCardsKeepInsideTheWindowsRim) {
    const auto expectInside = [this](const std::string& window, const platform::GameObject& widget) {
        const platform::Rect w = platform::UiLayout::RectOf(*menu.At(window));
        const platform::Rect r = platform::UiLayout::RectOf(widget);
        const float gap = 8.0f;
        const std::string what = widget.name + " in " + window;
        EXPECT_GE(r.x, w.x + WidgetKit::kInnerRimX * w.width + gap) << what;
        EXPECT_LE(r.xMax(), w.xMax() - WidgetKit::kInnerRimX * w.width - gap) << what;
        EXPECT_GE(r.y, w.y + WidgetKit::kInnerRimY * w.height + gap) << what;
        EXPECT_LE(r.yMax(), w.yMax() - WidgetKit::kInnerRimY * w.height - gap) << what;
        const float divider = w.y + WidgetKit::kHeaderDivider * w.height;
        EXPECT_TRUE(r.yMax() <= divider - 4.0f || r.y >= divider + 4.0f) << what << " lies across the header divider";
    };
    const auto expectShownInside = [&](const std::string& window, const std::string& parent) {
        platform::GameObject* cards = menu.At(parent);
        ASSERT_NE(cards, nullptr) << parent;
        int shown = 0;
        for (int i = 0; i < cards->childCount(); ++i) {
            if (!cards->GetChild(i)->activeSelf()) continue;
            ++shown;
            expectInside(window, *cards->GetChild(i));
        }
        EXPECT_GT(shown, 0) << parent;
    };
    menu.Click("OnShopButtonCLick");
    menu.Frames(3);
    const std::string shop = "Canvas/ShopPanel/Window";
    expectShownInside(shop, shop + "/Hangars");
    expectShownInside(shop, shop + "/Offers");
    menu.Escape();
    menu.Click("OnAviatecaButtonCLick");
    menu.Frames(3);
    const std::string collection = "Canvas/AviatecaPanel/Window";
    expectShownInside(collection, collection + "/Cards/Grid");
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
