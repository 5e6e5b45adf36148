// Offscreen pictures of the menu, the collection and the statistics window at a full-HD screen and
// at small windows, checked for what a person would notice: the main screen's parts do not overlap,
// the texts fit their boxes, the plane and the texts are drawn. With PROPWASH_SCREENSHOT_DIR set,
// the pictures are also kept there for a look.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menu/MenuTestSupport.h"
#include "platform/Canvas.h"
#include "platform/OffscreenRenderer.h"
#include "platform/Rect.h"
#include "platform/SceneDrawer.h"
#include "platform/UiLayout.h"
#include "render/TemporaryDirectory.h"
#include "stats/PlaneStatistics.h"

namespace propwash::test {
namespace {

// Output size in pixels for one run of the suite.
struct Screen {
    int width;
    int height;
};

// Opens the menu with a prepared player at one screen size and draws it offscreen. Two units are
// in use: ReferenceRect answers in canvas units, for comparing parts with each other, and
// OutputRect in output pixels, for text measuring and pixel checks. The picture changes only on
// Draw, so a pixel check needs a Draw after each change to the scene, while the text checks
// measure labels and need none.
class MenuScreenshotTest : public ::testing::TestWithParam<Screen> {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so everything after it
    // may use renderer without a null check. The player's values are stored before OpenAndSettle,
    // so the menu opens with them already in place.
    void SetUp() override {
        renderer = platform::OffscreenRenderer::Create(Width(), Height());
        if (!renderer) GTEST_SKIP() << "no offscreen renderer here";
        menu.engine().SetScreenSize(Width(), Height());
        // A player with a few planes and a few flights.
        MenuScene::SkipChangelog();
        for (int id : {3, 7, 12, 13}) Own(id);
        PlayerPrefsSafe::SetFloat(keys::Money, 15320.0f);
        PlayerPrefsSafe::SetFloat(keys::TotalGamesPlayer, 6.0f);
        PlayerPrefsSafe::SetFloat(keys::TotalTimePlayer, 300.0f);
        PlayerPrefsSafe::SetFloat(keys::TotalScorePlayer, 240000.0f);
        StoreFloat(keys::TotalGames, 0, 6.0f);
        StoreFloat(keys::TotalTime, 0, 300.0f);
        StoreFloat(keys::Experience, 0, 30000.0f);
        menu.OpenAndSettle();
    }

    int Width() const { return GetParam().width; }
    int Height() const { return GetParam().height; }
    // The size is part of the name so that runs at different sizes do not overwrite each other's
    // pictures, for example "menu-1024x768.png".
    std::string Name(const std::string& what) const {
        return what + "-" + std::to_string(Width()) + "x" + std::to_string(Height()) + ".png";
    }
    void Draw() { drawer.Draw(menu.scene(), *renderer); }
    // The save into the temporary directory always happens and must succeed, so PNG writing is
    // tested even when no pictures are kept. The result of the second save is ignored: a bad
    // directory in the environment variable does not fail the test. ASSERT_TRUE leaves only this
    // helper, not the calling test.
    void Keep(const std::string& what) {
        ASSERT_TRUE(renderer->SavePng((directory.Path() / Name(what)).string()));
        if (const char* keep = std::getenv("PROPWASH_SCREENSHOT_DIR")) {
            renderer->SavePng((std::filesystem::path(keep) / Name(what)).string());
        }
    }
    // Takes a copy of the current picture, because the next Draw replaces what PixelAt returns.
    // Pixel (x, y) is stored at y * width + x: at a width of 1024, pixel (5, 2) has index 2053.
    // Differences relies on the same order.
    std::vector<std::uint32_t> Pixels() const {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(Width()) * Height());
        for (int y = 0; y < Height(); ++y) {
            for (int x = 0; x < Width(); ++x) pixels[static_cast<std::size_t>(y * Width() + x)] = renderer->PixelAt(x, y);
        }
        return pixels;
    }
    // Output pixels inside the object's rect that differ from `before`.
    int Differences(const std::vector<std::uint32_t>& before, const std::string& path) const {
        // The box is looked up now, not when `before` was taken, so the object should not have
        // moved in between. The loops clip it to the screen, which keeps both PixelAt and the
        // index into `before` in range.
        const platform::Rect box = OutputRect(path);
        int count = 0;
        for (int y = std::max(0, static_cast<int>(box.y)); y < std::min(Height(), static_cast<int>(box.yMax())); ++y) {
            for (int x = std::max(0, static_cast<int>(box.x)); x < std::min(Width(), static_cast<int>(box.xMax())); ++x) {
                count += renderer->PixelAt(x, y) != before[static_cast<std::size_t>(y * Width() + x)] ? 1 : 0;
            }
        }
        return count;
    }
    // Output pixels per reference unit. Rects and font sizes must be multiplied by the same
    // factor, or the fit checks would compare different units.
    float Scale() const { return platform::Canvas::ScaleFor(Width(), Height()); }
    // A missing object is reported as a failure and answered with a default rect, so the test goes
    // on to its other checks instead of following a null pointer.
    platform::Rect ReferenceRect(const std::string& path) {
        platform::GameObject* object = menu.At(path);
        EXPECT_NE(object, nullptr) << path;
        return object ? platform::UiLayout::RectOf(*object) : platform::Rect{};
    }
    // The cast lets this method stay const, which Differences needs, while At is called on a
    // non-const scene. A missing path is not reported here; ExpectFits checks for it before
    // calling.
    platform::Rect OutputRect(const std::string& path) const {
        platform::GameObject* object = const_cast<MenuScene&>(menu).At(path);
        const platform::Rect r = object ? platform::UiLayout::RectOf(*object) : platform::Rect{};
        return {r.x * Scale(), r.y * Scale(), r.width * Scale(), r.height * Scale()};
    }
    // The label's text, laid out as the drawer does, fits the label's box.
    void ExpectFits(const std::string& path) {
        platform::GameObject* object = menu.At(path);
        ASSERT_NE(object, nullptr) << path;
        const auto* label = object->GetComponent<platform::Label>();
        ASSERT_NE(label, nullptr) << path;
        const platform::Rect box = OutputRect(path);
        platform::TextStyle style;
        style.fontPx = label->fontSize * Scale();
        style.wrap = label->wrap;
        style.richText = label->richText;
        const platform::TextExtent extent = renderer->MeasureText(label->text, box.width, style);
        // Both checks allow one output pixel of tolerance.
        EXPECT_LE(extent.height, box.height + 1.0f) << path << ": \"" << label->text << "\"";
        EXPECT_LE(extent.width, box.width + 1.0f) << path << ": \"" << label->text << "\"";
        // No word is broken across lines.
        style.wrap = false;
        // Extraction splits at spaces and line breaks alike. With wrapping off, each word is
        // measured at its full width, so one that is too long for the box shows up even if the
        // wrapped text as a whole passed the checks above.
        std::istringstream words(label->text);
        for (std::string word; words >> word;) {
            EXPECT_LE(renderer->MeasureText(word, box.width, style).width, box.width + 1.0f) << path << ": " << word;
        }
    }

    // The label's lines are not wrapped any further in its box.
    void ExpectOwnLines(const std::string& path) {
        const auto* label = menu.At(path)->GetComponent<platform::Label>();
        const platform::Rect box = OutputRect(path);
        platform::TextStyle style;
        style.fontPx = label->fontSize * Scale();
        // The same text is measured twice in the same style, with and without wrapping. Without
        // it, only the line breaks in the text itself count, so a text of three lines that needs a
        // fourth in this box comes out taller in the first measurement.
        const float wrapped = renderer->MeasureText(label->text, box.width, style).height;
        style.wrap = false;
        EXPECT_LE(wrapped, renderer->MeasureText(label->text, box.width, style).height) << path << ": " << label->text;
    }

    MenuScene menu;
    std::unique_ptr<platform::OffscreenRenderer> renderer;
    platform::SceneDrawer drawer;
    TemporaryDirectory directory;
};

TEST_P(MenuScreenshotTest, TheMenuShowsItsPartsSideBySideWithTheSelectedPlaneLarge) {
    Draw();
    Keep("menu");
    const platform::Vector2 canvas = platform::Canvas::ReferenceSize();
    const platform::Rect list = ReferenceRect("Canvas/PlaneColumn");
    const platform::Rect view = ReferenceRect("Canvas/PlaneView");
    const platform::Rect buttons = ReferenceRect("Canvas/MenuButtons");
    // Together the four checks order the edges from left to right: 0, list, view, buttons, canvas
    // width. So no two columns overlap and none sticks out at the sides.
    EXPECT_LE(list.xMax(), view.x);
    EXPECT_LE(view.xMax(), buttons.x);
    EXPECT_LE(buttons.xMax(), canvas.x);
    EXPECT_GE(list.x, 0.0f);
    // The plane is shown large: most of the middle column's width.
    const platform::Rect spawn = ReferenceRect("Canvas/PlaneView/SpawnPoint");
    EXPECT_GT(spawn.width, 0.8f * view.width);
    EXPECT_GT(spawn.height, 250.0f);

    // The four list entries are the planes given to Own in SetUp. A failure in one path does not
    // stop the checks of the others.
    for (const char* path : {"Canvas/TopBar/MoneyText", "Canvas/PlaneView/NamePlate/PlaneName",
                             "Canvas/PlaneView/Properties/LeftProperties", "Canvas/PlaneView/Properties/RightProperties",
                             "Canvas/PlaneView/LevelButton/Text", "Canvas/MenuButtons/PlayButton/Text",
                             "Canvas/MenuButtons/StatsButtons/StatisticsButton/Text", "Canvas/TopBar/AccountButton/Text",
                             "Canvas/PlaneColumn/ListHeader/Text", "Canvas/PlaneColumn/PlaneList/PlaneFrame[3]/NamePlate/Name",
                             "Canvas/PlaneColumn/PlaneList/PlaneFrame[7]/NamePlate/Name",
                             "Canvas/PlaneColumn/PlaneList/PlaneFrame[12]/NamePlate/Name",
                             "Canvas/PlaneColumn/PlaneList/PlaneFrame[13]/NamePlate/Name"}) {
        ExpectFits(path);
    }

    // Every plane's longest property texts keep to their lines.
    for (int id : {3, 7, 12, 13}) {
        // Selecting a plane changes the texts in the labels; they are measured straight after the
        // click, without a frame or a Draw.
        menu.menu().OnPlaneButtonClick(id);
        ExpectOwnLines("Canvas/PlaneView/Properties/LeftProperties");
        ExpectOwnLines("Canvas/PlaneView/Properties/RightProperties");
        ExpectOwnLines("Canvas/PlaneView/NamePlate/PlaneName");
    }
    // Back to plane 0 with a frame and a new Draw, so that `before` shows this plane and not the
    // picture drawn at the start of the test.
    menu.menu().OnPlaneButtonClick(0);
    menu.Frame();
    Draw();

    const std::vector<std::uint32_t> before = Pixels();
    // Only the plane is hidden, so the pixels that change inside the spawn rect are those the
    // plane had covered. This tells a drawn plane from an empty box, which the layout checks
    // cannot.
    menu.menu().PlaneInMenu()->SetActive(false);
    Draw();
    EXPECT_GT(Differences(before, "Canvas/PlaneView/SpawnPoint"), 2000);
    // The plane comes back first, so that the cleared money text is the only change against the
    // same `before`.
    menu.menu().PlaneInMenu()->SetActive(true);
    menu.At("Canvas/TopBar/MoneyText")->GetComponent<platform::Label>()->text.clear();
    Draw();
    EXPECT_GT(Differences(before, "Canvas/TopBar/MoneyText"), 100);
}

TEST_P(MenuScreenshotTest, EveryPlanesNameAndPropertiesKeepToTheirLines) {
    for (int id = 0; id < menu.menu().PlanesNumber(); ++id) {
        menu.menu().GetPlane(id);
        menu.menu().OnPlaneButtonClick(id);
        // Adds the plane's id to failures reported by the helpers, whose own messages name just
        // the path and the text.
        SCOPED_TRACE(id);
        ExpectOwnLines("Canvas/PlaneView/Properties/LeftProperties");
        ExpectOwnLines("Canvas/PlaneView/Properties/RightProperties");
        ExpectOwnLines("Canvas/PlaneView/NamePlate/PlaneName");
        ExpectFits("Canvas/PlaneView/Properties/LeftProperties");
        ExpectFits("Canvas/PlaneView/Properties/RightProperties");
    }
    menu.Frame();
    // The list names are measured in a loop of their own, once each, after all the selections and
    // a frame.
    for (int id = 0; id < menu.menu().PlanesNumber(); ++id) {
        ExpectFits("Canvas/PlaneColumn/PlaneList/PlaneFrame[" + std::to_string(id) + "]/NamePlate/Name");
    }
}

TEST_P(MenuScreenshotTest, TheCollectionShowsCardsWithSilhouettesForPlanesNotOwned) {
    menu.Click("OnAviatecaButtonCLick");
    menu.Frame();
    Draw();
    Keep("collection");
    const std::string grid = "Canvas/AviatecaPanel/Window/Cards/Grid";
    // Whole cards only, inside the view.
    const platform::Rect view = ReferenceRect("Canvas/AviatecaPanel/Window/Cards");
    int shown = 0;
    for (int i = 0; i < menu.At(grid)->childCount(); ++i) {
        platform::GameObject* card = menu.At(grid)->GetChild(i);
        // Inactive cards are not on show and may lie outside the view. Counting the others keeps
        // the bounds checks from passing on an empty grid.
        if (!card->activeSelf()) continue;
        ++shown;
        const platform::Rect rect = platform::UiLayout::RectOf(*card);
        EXPECT_GE(rect.y, view.y - 0.5f);
        EXPECT_LE(rect.yMax(), view.yMax() + 0.5f);
        EXPECT_LE(rect.xMax(), view.xMax() + 0.5f);
    }
    EXPECT_GE(shown, 4);
    // Unlike the loop above, this covers inactive cards as well: measuring a text needs the label
    // and its rect, not a drawn picture.
    for (int i = 0; i < menu.At(grid)->childCount(); ++i) {
        ExpectFits(grid + "/CollectionCard[" + std::to_string(i) + "]/Name");
        ExpectFits(grid + "/CollectionCard[" + std::to_string(i) + "]/Backing/Rarity");
    }
    ExpectFits("Canvas/AviatecaPanel/Window/SortButton/Text");
    // An owned plane is drawn in colour, one not owned as a black shape.
    auto darkShare = [this](const std::string& path) {
        const platform::Rect box = OutputRect(path);
        int dark = 0;
        int drawn = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.yMax()); ++y) {
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.xMax()); ++x) {
                const std::uint32_t p = renderer->PixelAt(x, y);
                // Red is in the top byte, then green, then blue; the lowest byte is ignored. A
                // pixel is dark when the three add up to less than 30: 10 + 10 + 9 counts, 10 + 10
                // + 10 does not.
                const int r = static_cast<int>(p >> 24), g = static_cast<int>((p >> 16) & 0xFF),
                          b = static_cast<int>((p >> 8) & 0xFF);
                ++drawn;
                dark += r + g + b < 30 ? 1 : 0;
            }
        }
        return drawn ? static_cast<float>(dark) / static_cast<float>(drawn) : 0.0f;
    };
    // The silhouette covers only part of its box, so a tenth is enough. The gap between the two
    // limits, 0.1 and 0.05, keeps the two cases clearly apart.
    EXPECT_GT(darkShare(grid + "/CollectionCard[1]/Picture"), 0.1f);
    EXPECT_LT(darkShare(grid + "/CollectionCard[0]/Picture"), 0.05f);
}

TEST_P(MenuScreenshotTest, TheStatisticsWindowShowsEveryPlayerLabelInItsBox) {
    menu.Click("OnStatisticsButtonCLick");
    Draw();
    Keep("statistics");
    const std::string view = "Canvas/StatisticsPanel/Window/PlayerView";
    for (int column = 0; column < 2; ++column) {
        for (int line = 0; line < 9; ++line) {
            ExpectFits(view + "/Column[" + std::to_string(column) + "]/Line[" + std::to_string(line) + "]");
        }
    }
    const std::vector<std::uint32_t> before = Pixels();
    // Emptying every label and counting the changed pixels shows that the texts were drawn, not
    // merely laid out. The labels stay empty afterwards, so the fit checks had to come first.
    for (auto* label : menu.At(view)->GetComponentsInChildren<platform::Label>()) label->text.clear();
    Draw();
    EXPECT_GT(Differences(before, view), 3000);

    menu.Click("OnPlaneStatisticsButtonClicked");
    menu.Frame();
    Draw();
    Keep("statistics-planes");
    for (int cell = 0; cell < 11; ++cell) {
        ExpectFits("Canvas/StatisticsPanel/Window/PlaneView/Header/Caption[" + std::to_string(cell) + "]");
    }
    // A row for every plane, with large figures.
    for (int id = 0; id < menu.menu().PlanesNumber(); ++id) {
        // The window is already open, and these values replace the ones SetUp stored for index 0.
        // ShowStatistics therefore has to be called again below, followed by a frame, before the
        // rows are measured.
        StoreFloat(keys::TotalGames, id, 1234.0f);
        StoreFloat(keys::TotalScore, id, 9.87e8f);
        StoreFloat(keys::TotalDistance, id, 5.43e7f);
        StoreFloat(keys::TotalTime, id, 4.0e5f);
        StoreFloat(keys::TotalSpeed, id, 1.2e6f);
    }
    menu.OnManager<PlaneStatistics>().ShowStatistics();
    menu.Frame();
    const std::string rows = "Canvas/StatisticsPanel/Window/PlaneView/Rows/Grid/PlaneRow[";
    for (int id = 0; id < menu.menu().PlanesNumber(); ++id) {
        // Eleven cells in each row, matching the eleven captions of the header.
        for (int cell = 0; cell < 11; ++cell) {
            ExpectFits(rows + std::to_string(id) + "]/Cell[" + std::to_string(cell) + "]");
        }
    }
}

// Two sizes are 16:9 and the last is 4:3, so the layout is also tried at another aspect ratio. The
// generated suffix, such as "1024x768", uses only letters and digits because GoogleTest does not
// accept other punctuation in test names.
INSTANTIATE_TEST_SUITE_P(Screens, MenuScreenshotTest,
                         ::testing::Values(Screen{1920, 1080}, Screen{1024, 576}, Screen{1024, 768}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace propwash::test
