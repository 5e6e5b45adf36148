// Offscreen pictures of the tasks and trials windows at a full-HD screen and at small windows,
// checked for what a player would notice: the tab row's parts do not run into each other, every
// row's texts fit their boxes, the rows stay inside the window, and a done row is drawn green. With
// PROPWASH_SCREENSHOT_DIR set, the pictures are also kept there for a look.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Rect.h"
#include "host/SceneDrawer.h"
#include "render/OffscreenRenderer.h"
#include "tests/game/progress/ProgressTestSupport.h"
#include "tests/support/TemporaryDirectory.h"
#include "ui/Canvas.h"
#include "ui/UiLayout.h"

namespace propwash::test {
namespace {

struct Screen {
    int width;
    int height;
};

class ProgressScreenshotTest : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        renderer = platform::OffscreenRenderer::Create(Width(), Height());
        if (!renderer) GTEST_SKIP() << "no offscreen renderer here";
        scene.menu.engine().SetScreenSize(Width(), Height());
        for (int id = 1; id < 8; ++id) Own(id);
    }

    int Width() const { return GetParam().width; }
    int Height() const { return GetParam().height; }
    void Draw() { drawer.Draw(scene.menu.scene(), *renderer); }
    void Keep(const std::string& what) {
        const std::string name = what + "-" + std::to_string(Width()) + "x" + std::to_string(Height()) + ".png";
        ASSERT_TRUE(renderer->SavePng((directory.Path() / name).string()));
        if (const char* keep = std::getenv("PROPWASH_SCREENSHOT_DIR")) {
            renderer->SavePng((std::filesystem::path(keep) / name).string());
        }
    }
    float Scale() const { return platform::Canvas::ScaleFor(Width(), Height()); }
    platform::Rect Reference(const std::string& path) {
        platform::GameObject* object = scene.menu.At(path);
        EXPECT_NE(object, nullptr) << path;
        return object ? platform::UiLayout::RectOf(*object) : platform::Rect{};
    }
    platform::Rect Output(const std::string& path) {
        const platform::Rect r = Reference(path);
        return {r.x * Scale(), r.y * Scale(), r.width * Scale(), r.height * Scale()};
    }
    // The label's text, laid out as the drawer does, fits its box.
    void ExpectFits(const std::string& path) {
        const auto* label = scene.menu.At(path)->GetComponent<platform::Label>();
        ASSERT_NE(label, nullptr) << path;
        const platform::Rect box = Output(path);
        platform::TextStyle style;
        style.fontPx = label->fontSize * Scale();
        style.wrap = label->wrap;
        const platform::TextExtent extent = renderer->MeasureText(label->text, box.width, style);
        EXPECT_LE(extent.height, box.height + 1.0f) << path << ": \"" << label->text << "\"";
        EXPECT_LE(extent.width, box.width + 1.0f) << path << ": \"" << label->text << "\"";
    }
    // The text as drawn ends left of `right` (output pixels): a right-aligned text is measured from
    // its box's right edge, a left-aligned one from its left edge.
    float TextLeft(const std::string& path) {
        const auto* label = scene.menu.At(path)->GetComponent<platform::Label>();
        const platform::Rect box = Output(path);
        platform::TextStyle style;
        style.fontPx = label->fontSize * Scale();
        return box.xMax() - renderer->MeasureText(label->text, box.width, style).width;
    }
    float TextRight(const std::string& path) {
        const auto* label = scene.menu.At(path)->GetComponent<platform::Label>();
        const platform::Rect box = Output(path);
        platform::TextStyle style;
        style.fontPx = label->fontSize * Scale();
        return box.x + renderer->MeasureText(label->text, box.width, style).width;
    }
    // Every row's three texts fit, and the rows lie inside the window's list.
    void ExpectRowsFit(const std::string& list) {
        platform::GameObject* rows = scene.menu.At(list);
        ASSERT_NE(rows, nullptr);
        const platform::Rect view = Reference(list);
        int i = 0;
        for (platform::GameObject* row : ProgressRow::Rows(*rows)) {
            const std::string path = list + "/ProgressRow[" + std::to_string(i++) + "]";
            ASSERT_EQ(scene.menu.At(path), row) << path;
            const platform::Rect r = Reference(path);
            EXPECT_GE(r.x, view.x - 0.5f) << path;
            EXPECT_LE(r.xMax(), view.xMax() + 0.5f) << path;
            EXPECT_LE(r.yMax(), view.yMax() + 0.5f) << path << " runs below the list";
            for (const char* part : {"/Description", "/Progress", "/Reward"}) ExpectFits(path + part);
            // The description ends before the reward begins.
            EXPECT_LT(TextRight(path + "/Description"), TextLeft(path + "/Reward")) << path;
        }
        EXPECT_GE(i, 4);
    }
    // The tab row: the second tab ends before the countdown's text begins, which ends before the
    // renewal button.
    void ExpectTabRowApart(const std::string& window, const std::string& secondTab) {
        EXPECT_LT(Output(window + "/" + secondTab).xMax(), TextLeft(window + "/TimeToUpdateText")) << window;
        EXPECT_LE(Output(window + "/TimeToUpdateText").xMax(), Output(window + "/ReloadButton").x + 0.5f) << window;
    }
    // Pixels of this colour inside the rect (output pixels).
    int CountColour(const platform::Rect& box, std::uint32_t rgb) {
        int count = 0;
        for (int y = std::max(0, static_cast<int>(box.y)); y < std::min(Height(), static_cast<int>(box.yMax())); ++y) {
            for (int x = std::max(0, static_cast<int>(box.x)); x < std::min(Width(), static_cast<int>(box.xMax())); ++x) {
                count += (renderer->PixelAt(x, y) >> 8) == rgb ? 1 : 0;
            }
        }
        return count;
    }

    ProgressScene scene;
    std::unique_ptr<platform::OffscreenRenderer> renderer;
    platform::SceneDrawer drawer;
    propwash::testing::TemporaryDirectory directory;
};

// The longest texts the tables make: the slow-score task with a six-figure target.
void StoreLongDaySet() {
    for (int slot = 0; slot < 4; ++slot) {
        PlayerPrefsSafe::SetInt(keys::DayTaskId[slot], 8);
        PlayerPrefsSafe::SetFloat(keys::DayTask[slot], 29999.0f);
        PlayerPrefsSafe::SetFloat(keys::DayReward[slot], 29999.0f / 15.0f);
        PlayerPrefsSafe::SetFloat(keys::CompletedDayTask[slot], slot == 0 ? 29999.0f : 12345.6f);
    }
    PlayerPrefsSafe::SetDate(keys::LastDayTasks, "15.03.2024 00:00:00");
    for (int slot = 0; slot < 4; ++slot) {
        PlayerPrefsSafe::SetInt(keys::WeekTaskId[slot], 8);
        PlayerPrefsSafe::SetFloat(keys::WeekTask[slot], 299999.0f);
        PlayerPrefsSafe::SetFloat(keys::WeekReward[slot], 299999.0f / 40.0f);
    }
    PlayerPrefsSafe::SetDate(keys::LastWeekTasks, "11.03.2024 00:00:00");
}

TEST_P(ProgressScreenshotTest, TheTasksWindowKeepsItsTextsInTheirBoxes) {
    StoreLongDaySet();
    scene.menu.OpenAndSettle();
    scene.menu.Click("OnTasksButtonCLick");
    Draw();
    Keep("tasks-day");
    const std::string window = "Canvas/TasksPanel/Window";
    ExpectTabRowApart(window, "WeekTab");
    ExpectRowsFit(window + "/DayTasks");
    // The done row is green: its texts and its full bar.
    EXPECT_GT(CountColour(Output(window + "/DayTasks/ProgressRow[0]"), 0x00FF00), 200);
    EXPECT_EQ(CountColour(Output(window + "/DayTasks/ProgressRow[1]"), 0x00FF00), 0);
    scene.menu.Click("OnWeekTasksButtonClicked");
    Draw();
    Keep("tasks-week");
    ExpectRowsFit(window + "/WeekTasks");
    scene.menu.Click("CreateReloadTasksBg");
    Draw();
    Keep("tasks-renewal");
    ExpectFits("Canvas/TasksPanel/ReloadTasksPanel/Window/Question");
}

TEST_P(ProgressScreenshotTest, TheTrialsWindowKeepsItsTextsInTheirBoxes) {
    scene.menu.OpenAndSettle();
    // The longest plane name on every trial.
    int longest = 0;
    for (int id = 0; id < scene.menu.menu().PlanesNumber(); ++id) {
        if (PlaneName(id).size() > PlaneName(longest).size()) longest = id;
    }
    for (int slot = 0; slot < 4; ++slot) {
        PlayerPrefsSafe::SetInt(keys::DayTrialId[slot], 1);
        PlayerPrefsSafe::SetFloat(keys::DayTrial[slot], 123456.0f);
        PlayerPrefsSafe::SetInt(keys::DayTrialPlaneId[slot], longest);
    }
    scene.menu.Click("OnTrialsButtonCLick");
    Draw();
    Keep("trials-day");
    const std::string window = "Canvas/TrialsPanel/Window";
    ExpectTabRowApart(window, "GeneralTab");
    ExpectRowsFit(window + "/DayTrials");
    ExpectFits(window + "/Coupons/CouponsText");
    EXPECT_LT(Output(window + "/Coupons").xMax(), TextLeft(window + "/Title") + 1.0f);
    scene.menu.Click("OnGeneralTrialsButtonClicked");
    Draw();
    Keep("trials-general");
    ExpectRowsFit(window + "/GeneralTrials");
}

INSTANTIATE_TEST_SUITE_P(Screens, ProgressScreenshotTest,
                         ::testing::Values(Screen{1920, 1080}, Screen{1024, 576}, Screen{1024, 768}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace propwash::test
