// Offscreen pictures of the menu, the collection and the statistics window at a full-HD screen and
// at small windows, checked for what a person would notice: the main screen's parts do not overlap,
// the texts fit their boxes, the plane and the texts are drawn. With PROPWASH_SCREENSHOT_DIR set,
// the pictures are also kept there for a look.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/Rect.h"
#include "game/art/SpriteLibrary.h"
#include "game/hangars/ContainerLoot.h"
#include "game/stats/PlaneStatistics.h"
#include "game/widgets/LabelFit.h"
#include "host/SceneDrawer.h"
#include "render/OffscreenRenderer.h"
#include "scenes/menu/MenuTemplates.h"
#include "scenes/WidgetKit.h"
#include "tests/game/menu/MenuTestSupport.h"
#include "tests/support/TemporaryDirectory.h"
#include "ui/Canvas.h"
#include "ui/Slider.h"
#include "ui/UiLayout.h"

using propwash::testing::TemporaryDirectory;

namespace propwash::test {
namespace {

struct Screen {
    int width;
    int height;
};

class MenuScreenshotTest : public ::testing::TestWithParam<Screen> {
protected:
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
    std::string Name(const std::string& what) const {
        return what + "-" + std::to_string(Width()) + "x" + std::to_string(Height()) + ".png";
    }
    void Draw() { drawer.Draw(menu.scene(), *renderer); }
    void Keep(const std::string& what) {
        ASSERT_TRUE(renderer->SavePng((directory.Path() / Name(what)).string()));
        if (const char* keep = std::getenv("PROPWASH_SCREENSHOT_DIR")) {
            renderer->SavePng((std::filesystem::path(keep) / Name(what)).string());
        }
    }
    std::vector<std::uint32_t> Pixels() const {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(Width()) * Height());
        for (int y = 0; y < Height(); ++y) {
            for (int x = 0; x < Width(); ++x) pixels[static_cast<std::size_t>(y * Width() + x)] = renderer->PixelAt(x, y);
        }
        return pixels;
    }
    // Output pixels inside the object's rect that differ from `before`.
    int Differences(const std::vector<std::uint32_t>& before, const std::string& path) const {
        const platform::Rect box = OutputRect(path);
        int count = 0;
        for (int y = std::max(0, static_cast<int>(box.y)); y < std::min(Height(), static_cast<int>(box.yMax())); ++y) {
            for (int x = std::max(0, static_cast<int>(box.x)); x < std::min(Width(), static_cast<int>(box.xMax())); ++x) {
                count += renderer->PixelAt(x, y) != before[static_cast<std::size_t>(y * Width() + x)] ? 1 : 0;
            }
        }
        return count;
    }
    float Scale() const { return platform::Canvas::ScaleFor(Width(), Height()); }
    platform::Rect ReferenceRect(const std::string& path) {
        platform::GameObject* object = menu.At(path);
        EXPECT_NE(object, nullptr) << path;
        return object ? platform::UiLayout::RectOf(*object) : platform::Rect{};
    }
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
        EXPECT_LE(extent.height, box.height + 1.0f) << path << ": \"" << label->text << "\"";
        EXPECT_LE(extent.width, box.width + 1.0f) << path << ": \"" << label->text << "\"";
        // No word is broken across lines: each fits the whole pixels the layout breaks at.
        style.wrap = false;
        std::istringstream words(label->text);
        for (std::string word; words >> word;) {
            EXPECT_LE(renderer->MeasureText(word, box.width, style).width, std::floor(box.width)) << path << ": " << word;
        }
    }

    // The label's lines are not wrapped any further in its box.
    void ExpectOwnLines(const std::string& path) {
        const auto* label = menu.At(path)->GetComponent<platform::Label>();
        const platform::Rect box = OutputRect(path);
        platform::TextStyle style;
        style.fontPx = label->fontSize * Scale();
        const float wrapped = renderer->MeasureText(label->text, box.width, style).height;
        style.wrap = false;
        EXPECT_LE(wrapped, renderer->MeasureText(label->text, box.width, style).height) << path << ": " << label->text;
    }

    // The widget lies inside its window's picture: within the faint line inside the rim, `gap`
    // reference pixels clear of it and of its rounded corners, and not across the header divider.
    void ExpectInsideRim(const std::string& window, const std::string& path, float gap = 8.0f) {
        const platform::Rect w = ReferenceRect(window);
        const platform::Rect r = ReferenceRect(path);
        // The faint line's rounded rect, and the same shrunk by the gap (same corner centres).
        const float left = w.x + W::kInnerRimX * w.width, right = w.xMax() - W::kInnerRimX * w.width;
        const float top = w.y + W::kInnerRimY * w.height, bottom = w.yMax() - W::kInnerRimY * w.height;
        const float rx = W::kInnerCornerX * w.width, ry = W::kInnerCornerY * w.height;
        for (platform::Vector2 corner : {platform::Vector2{r.x, r.y}, platform::Vector2{r.xMax(), r.y},
                                         platform::Vector2{r.x, r.yMax()}, platform::Vector2{r.xMax(), r.yMax()}}) {
            EXPECT_GE(corner.x, left + gap) << path;
            EXPECT_LE(corner.x, right - gap) << path;
            EXPECT_GE(corner.y, top + gap) << path;
            EXPECT_LE(corner.y, bottom - gap) << path;
            // Near a corner of the window the point must lie inside the rounded corner.
            const float cx = std::clamp(corner.x, left + rx, right - rx);
            const float cy = std::clamp(corner.y, top + ry, bottom - ry);
            const float dx = (corner.x - cx) / (rx - gap), dy = (corner.y - cy) / (ry - gap);
            EXPECT_LE(dx * dx + dy * dy, 1.0f) << path << ": a corner sits on the rim's rounded corner";
        }
        const float divider = w.y + W::kHeaderDivider * w.height;
        EXPECT_TRUE(r.yMax() <= divider - 4.0f || r.y >= divider + 4.0f) << path << " lies across the header divider";
    }

    // Pixels of the current picture that differ from `before`, inside a rect (output pixels).
    std::vector<std::pair<int, int>> Changed(const std::vector<std::uint32_t>& before, const platform::Rect& box) const {
        std::vector<std::pair<int, int>> changed;
        for (int y = std::max(0, static_cast<int>(box.y)); y < std::min(Height(), static_cast<int>(std::ceil(box.yMax()))); ++y) {
            for (int x = std::max(0, static_cast<int>(box.x)); x < std::min(Width(), static_cast<int>(std::ceil(box.xMax()))); ++x) {
                if (renderer->PixelAt(x, y) != before[static_cast<std::size_t>(y * Width() + x)]) changed.emplace_back(x, y);
            }
        }
        return changed;
    }
    static bool Bright(std::uint32_t pixel) { return (pixel >> 24) + ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) > 420; }
    // How many of the pixels lie within `reach` output pixels (left or right, or all around) of a
    // bright pixel of `under`: a card's border is bright, its inside dark.
    int NearBright(const std::vector<std::uint32_t>& under, const std::vector<std::pair<int, int>>& pixels, int reach,
                   bool sideways) const {
        int near = 0;
        for (auto [x, y] : pixels) {
            bool found = false;
            for (int dy = sideways ? 0 : -reach; dy <= (sideways ? 0 : reach) && !found; ++dy) {
                for (int dx = -reach; dx <= reach && !found; ++dx) {
                    const int px = x + dx, py = y + dy;
                    if (px < 0 || py < 0 || px >= Width() || py >= Height()) continue;
                    found = Bright(under[static_cast<std::size_t>(py * Width() + px)]);
                }
            }
            near += found ? 1 : 0;
        }
        return near;
    }
    // The label's text does not leave a lone short word on its last line, as laid out on this screen.
    void ExpectNoLoneShortWord(const std::string& path) {
        const auto* label = menu.At(path)->GetComponent<platform::Label>();
        const platform::Rect box = OutputRect(path);
        const float px = label->fontSize * Scale();
        const int lines = fit.LineCount(label->text, box.width, px);
        EXPECT_FALSE(LabelFit::IsShortLastWord(lines, fit.LastLine(label->text, box.width, px)))
            << path << ": \"" << label->text << "\" ends on \"" << fit.LastLine(label->text, box.width, px) << "\"";
    }
    // A press as the player (and the headless driver) makes it: handled in the next frame, whose
    // picture is then drawn, with no further frame to settle.
    void ClickAndDraw(const std::string& handler) {
        menu.Click(handler);
        Draw();
    }

    using W = WidgetKit;
    LabelFit fit;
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
    EXPECT_LE(list.xMax(), view.x);
    EXPECT_LE(view.xMax(), buttons.x);
    EXPECT_LE(buttons.xMax(), canvas.x);
    EXPECT_GE(list.x, 0.0f);
    // The plane is shown large: most of the middle column's width.
    const platform::Rect spawn = ReferenceRect("Canvas/PlaneView/SpawnPoint");
    EXPECT_GT(spawn.width, 0.8f * view.width);
    EXPECT_GT(spawn.height, 250.0f);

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
        menu.menu().OnPlaneButtonClick(id);
        ExpectOwnLines("Canvas/PlaneView/Properties/LeftProperties");
        ExpectOwnLines("Canvas/PlaneView/Properties/RightProperties");
        ExpectOwnLines("Canvas/PlaneView/NamePlate/PlaneName");
    }
    menu.menu().OnPlaneButtonClick(0);
    menu.Frame();
    Draw();

    const std::vector<std::uint32_t> before = Pixels();
    menu.menu().PlaneInMenu()->SetActive(false);
    Draw();
    EXPECT_GT(Differences(before, "Canvas/PlaneView/SpawnPoint"), 2000);
    menu.menu().PlaneInMenu()->SetActive(true);
    menu.At("Canvas/TopBar/MoneyText")->GetComponent<platform::Label>()->text.clear();
    Draw();
    EXPECT_GT(Differences(before, "Canvas/TopBar/MoneyText"), 100);
}

TEST_P(MenuScreenshotTest, EveryPlanesNameAndPropertiesKeepToTheirLines) {
    for (int id = 0; id < menu.menu().PlanesNumber(); ++id) {
        menu.menu().GetPlane(id);
        menu.menu().OnPlaneButtonClick(id);
        SCOPED_TRACE(id);
        ExpectOwnLines("Canvas/PlaneView/Properties/LeftProperties");
        ExpectOwnLines("Canvas/PlaneView/Properties/RightProperties");
        ExpectOwnLines("Canvas/PlaneView/NamePlate/PlaneName");
        ExpectFits("Canvas/PlaneView/Properties/LeftProperties");
        ExpectFits("Canvas/PlaneView/Properties/RightProperties");
    }
    menu.Frame();
    for (int id = 0; id < menu.menu().PlanesNumber(); ++id) {
        ExpectFits("Canvas/PlaneColumn/PlaneList/PlaneFrame[" + std::to_string(id) + "]/NamePlate/Name");
    }
}

TEST_P(MenuScreenshotTest, TheCollectionShowsCardsWithSilhouettesForPlanesNotOwned) {
    ClickAndDraw("OnAviatecaButtonCLick");
    Keep("collection");
    const std::string window = "Canvas/AviatecaPanel/Window";
    const std::string grid = window + "/Cards/Grid";
    // Whole cards only, inside the view.
    const platform::Rect view = ReferenceRect(window + "/Cards");
    std::vector<std::string> shown;
    for (int i = 0; i < menu.At(grid)->childCount(); ++i) {
        platform::GameObject* card = menu.At(grid)->GetChild(i);
        if (!card->activeSelf()) continue;
        shown.push_back(grid + "/CollectionCard[" + std::to_string(i) + "]");
        const platform::Rect rect = platform::UiLayout::RectOf(*card);
        EXPECT_GE(rect.y, view.y - 0.5f);
        EXPECT_LE(rect.yMax(), view.yMax() + 0.5f);
        EXPECT_LE(rect.xMax(), view.xMax() + 0.5f);
        ExpectInsideRim(window, shown.back(), 4.0f);
    }
    EXPECT_GE(shown.size(), 8u);
    for (const char* part : {"/SortButton", "/CloseButton", "/ScrollUpButton", "/ScrollDownButton"}) {
        ExpectInsideRim(window, window + part);
    }
    for (int i = 0; i < menu.At(grid)->childCount(); ++i) {
        ExpectFits(grid + "/CollectionCard[" + std::to_string(i) + "]/Name");
        ExpectFits(grid + "/CollectionCard[" + std::to_string(i) + "]/Backing/Rarity");
    }
    ExpectFits("Canvas/AviatecaPanel/Window/SortButton/Text");
    for (const std::string& card : shown) ExpectNoLoneShortWord(card + "/Name");

    // An owned plane is drawn in colour, one not owned as a black shape.
    auto darkShare = [this](const std::string& path) {
        const platform::Rect box = OutputRect(path);
        int dark = 0;
        int drawn = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.yMax()); ++y) {
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.xMax()); ++x) {
                const std::uint32_t p = renderer->PixelAt(x, y);
                const int r = static_cast<int>(p >> 24), g = static_cast<int>((p >> 16) & 0xFF),
                          b = static_cast<int>((p >> 8) & 0xFF);
                ++drawn;
                dark += r + g + b < 30 ? 1 : 0;
            }
        }
        return drawn ? static_cast<float>(dark) / static_cast<float>(drawn) : 0.0f;
    };
    EXPECT_GT(darkShare(grid + "/CollectionCard[1]/Picture"), 0.1f);
    EXPECT_LT(darkShare(grid + "/CollectionCard[0]/Picture"), 0.05f);

    // The flags and the names keep off the cards' borders (bright; the card's inside is dark). The
    // pictures are hidden for this: a plane's white markings are bright too.
    auto each = [&](const char* part, auto&& apply) {
        for (const std::string& card : shown) apply(*menu.At(card + part));
    };
    each("/Picture", [](platform::GameObject& o) { o.GetComponent<platform::Image>()->SetEnabled(false); });
    each("/Flag", [](platform::GameObject& o) { o.GetComponent<platform::Image>()->SetEnabled(false); });
    std::vector<std::string> names;
    each("/Name", [&names](platform::GameObject& o) {
        names.push_back(o.GetComponent<platform::Label>()->text);
        o.GetComponent<platform::Label>()->text.clear();
    });
    Draw();
    const std::vector<std::uint32_t> bare = Pixels();
    each("/Flag", [](platform::GameObject& o) { o.GetComponent<platform::Image>()->SetEnabled(true); });
    Draw();
    const int reach = std::max(1, static_cast<int>(std::lround(4.0f * Scale())));
    for (const std::string& card : shown) {
        const std::vector<std::pair<int, int>> flag = Changed(bare, OutputRect(card + "/Flag"));
        EXPECT_GT(flag.size(), 100u * Scale() * Scale()) << card << ": no flag drawn";
        EXPECT_EQ(NearBright(bare, flag, reach, false), 0) << card << ": the flag covers or touches the border";
    }
    each("/Flag", [](platform::GameObject& o) { o.GetComponent<platform::Image>()->SetEnabled(false); });
    std::size_t next = 0;
    each("/Name", [&names, &next](platform::GameObject& o) { o.GetComponent<platform::Label>()->text = names[next++]; });
    Draw();
    for (const std::string& card : shown) {
        const std::vector<std::pair<int, int>> text = Changed(bare, OutputRect(card));
        EXPECT_GT(text.size(), 20u) << card << ": no name drawn";
        EXPECT_EQ(NearBright(bare, text, reach, true), 0) << card << ": the name touches the border";
    }
}

TEST_P(MenuScreenshotTest, TheStatisticsWindowShowsEveryPlayerLabelInItsBox) {
    ClickAndDraw("OnStatisticsButtonCLick");
    Keep("statistics");
    const std::string window = "Canvas/StatisticsPanel/Window";
    const std::string view = window + "/PlayerView";
    for (int column = 0; column < 2; ++column) {
        for (int line = 0; line < 9; ++line) {
            ExpectFits(view + "/Column[" + std::to_string(column) + "]/Line[" + std::to_string(line) + "]");
        }
    }
    // The tabs stand under the header divider, inside the rim, as do the views; the close button
    // keeps off the rim.
    for (const char* part : {"/PlayerTab", "/PlaneTab", "/HangarTab", "/CloseButton", "/PlayerView", "/PlaneView",
                             "/HangarView", "/PlaneView/ScrollUpButton", "/PlaneView/ScrollDownButton"}) {
        ExpectInsideRim(window, window + part);
    }
    for (const char* tab : {"/PlaneTab", "/HangarTab"}) {
        EXPECT_GE(ReferenceRect(window + tab).y, ReferenceRect(window + "/PlayerTab").y - 0.5f);
        EXPECT_LE(ReferenceRect(window + tab).yMax(), ReferenceRect(window + "/PlayerView").y) << tab;
    }
    const std::vector<std::uint32_t> before = Pixels();
    for (auto* label : menu.At(view)->GetComponentsInChildren<platform::Label>()) label->text.clear();
    Draw();
    EXPECT_GT(Differences(before, view), 3000);

    // The plane rows line up under their column captions from the first frame the tab is shown.
    const std::string header = window + "/PlaneView/Header";
    const std::string rows = window + "/PlaneView/Rows/Grid";
    auto expectRowsUnderHeader = [&] {
        const platform::Rect captions = ReferenceRect(header);
        float previousBottom = -1.0f;
        int lined = 0;
        for (int i = 0; i < menu.At(rows)->childCount(); ++i) {
            platform::GameObject* row = menu.At(rows)->GetChild(i);
            if (!row->activeSelf() || row->IsPendingDestroy()) continue;
            const std::string path = rows + "/PlaneRow[" + std::to_string(i) + "]";
            const platform::Rect back = ReferenceRect(path);
            EXPECT_NEAR(back.x, captions.x, 2.0f) << path;
            EXPECT_NEAR(back.xMax(), captions.xMax(), 2.0f) << path << ": the row's background stops short";
            EXPECT_GE(back.y, previousBottom) << path << " overlaps the row above";
            previousBottom = back.yMax();
            for (int cell = 0; cell < 11; ++cell) {
                const platform::Rect value = ReferenceRect(path + "/Cell[" + std::to_string(cell) + "]");
                const platform::Rect caption = ReferenceRect(header + "/Caption[" + std::to_string(cell) + "]");
                EXPECT_NEAR(value.x + value.width * 0.5f, caption.x + caption.width * 0.5f, 1.5f)
                    << path << " cell " << cell << " is not under its caption";
                EXPECT_GE(value.x, caption.x - 4.0f) << path << " cell " << cell;
                EXPECT_LE(value.xMax(), caption.xMax() + 4.0f) << path << " cell " << cell;
            }
            ++lined;
        }
        EXPECT_GE(lined, 1);
    };
    ClickAndDraw("OnPlaneStatisticsButtonClicked");
    Keep("statistics-planes");
    for (int cell = 0; cell < 11; ++cell) {
        ExpectFits(header + "/Caption[" + std::to_string(cell) + "]");
    }
    expectRowsUnderHeader();
    // A row for every plane, with large figures.
    for (int id = 0; id < menu.menu().PlanesNumber(); ++id) {
        StoreFloat(keys::TotalGames, id, 1234.0f);
        StoreFloat(keys::TotalScore, id, 9.87e8f);
        StoreFloat(keys::TotalDistance, id, 5.43e7f);
        StoreFloat(keys::TotalTime, id, 4.0e5f);
        StoreFloat(keys::TotalSpeed, id, 1.2e6f);
    }
    menu.OnManager<PlaneStatistics>().ShowStatistics();
    menu.Frame();
    Draw();
    Keep("statistics-planes-all");
    expectRowsUnderHeader();
    for (int id = 0; id < menu.menu().PlanesNumber(); ++id) {
        const std::string row = rows + "/PlaneRow[" + std::to_string(id) + "]";
        for (int cell = 0; cell < 11; ++cell) ExpectFits(row + "/Cell[" + std::to_string(cell) + "]");
        ExpectNoLoneShortWord(row + "/Cell[0]");
    }
}

TEST_P(MenuScreenshotTest, VolumeSlidersHaveARoundThumbInsideTheTrackAndTheLevelBarHasNone) {
    const std::string slider = "Canvas/SettingsPanel/Window/MusicVolume";
    ClickAndDraw("OnSettingsButtonCLick");
    auto* music = menu.At(slider)->GetComponent<platform::Slider>();
    ASSERT_NE(music, nullptr);
    const platform::Rect box = OutputRect(slider);
    menu.At(slider)->SetActive(false);
    Draw();
    const std::vector<std::uint32_t> without = Pixels();
    menu.At(slider)->SetActive(true);
    const platform::Rect screen{0.0f, 0.0f, static_cast<float>(Width()), static_cast<float>(Height())};
    for (float value : {0.0f, 1.0f}) {
        SCOPED_TRACE(value);
        music->SetValueWithoutNotify(value);
        Draw();
        if (value == 1.0f) Keep("settings");
        // Everything the slider draws, its thumb at either end too, lies inside its box.
        const auto drawn = Changed(without, screen);
        EXPECT_GT(drawn.size(), 100u);
        for (auto [x, y] : drawn) {
            ASSERT_TRUE(x >= static_cast<int>(box.x) && x < std::ceil(box.xMax()) && y >= static_cast<int>(box.y) &&
                        y < std::ceil(box.yMax()))
                << "drawn outside the slider at " << x << ", " << y;
        }
        // The thumb and the track's ends are round: the box's corners show what lies behind.
        for (auto [x, y] : {std::pair{box.x + 1, box.y + 1}, std::pair{box.xMax() - 2, box.y + 1},
                            std::pair{box.x + 1, box.yMax() - 2}, std::pair{box.xMax() - 2, box.yMax() - 2}}) {
            const int px = static_cast<int>(x), py = static_cast<int>(y);
            EXPECT_EQ(renderer->PixelAt(px, py), without[static_cast<std::size_t>(py * Width() + px)]) << px << ", " << py;
        }
    }
    menu.Click("OnSettingsEscapeButtonClick");

    // The level bar shows progress only: no thumb standing out of it, its fill inset in the track.
    const std::string bar = "Canvas/PlaneLvlPanel/Window/ExperienceSlider";
    ClickAndDraw("OnPlaneLvlButtonClick");
    auto* level = menu.At(bar)->GetComponent<platform::Slider>();
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->interactable);
    const platform::Rect track = OutputRect(bar);
    level->SetValueWithoutNotify(0.0f);
    Draw();
    const std::vector<std::uint32_t> empty = Pixels();
    level->SetValueWithoutNotify(0.6f);
    Draw();
    Keep("level");
    const auto filled = Changed(empty, screen);
    ASSERT_GT(filled.size(), 100u);
    for (auto [x, y] : filled) {
        ASSERT_GT(y, track.y + track.height * 0.1f) << "the fill reaches the bar's top edge at " << x;
        ASSERT_LT(y, track.yMax() - track.height * 0.1f) << "the fill reaches the bar's bottom edge at " << x;
        ASSERT_LE(x, track.x + track.width * 0.62f) << "the fill runs past its value";
    }
}

TEST_P(MenuScreenshotTest, AHangarTabWithNothingOpenedSaysSo) {
    menu.Click("OnStatisticsButtonCLick");
    ClickAndDraw("OnHangarStatisticsButtonClicked");
    Keep("statistics-hangars");
    const std::string notice = "Canvas/StatisticsPanel/Window/HangarView/Empty";
    ASSERT_TRUE(menu.Shown(notice));
    ExpectFits(notice);
    const std::vector<std::uint32_t> before = Pixels();
    menu.At(notice)->SetActive(false);
    Draw();
    EXPECT_GT(Differences(before, notice), 500) << "the notice is not drawn";
}

// The shop of a logged-in player: six hangar cards and eight offers, every text in its box, every card
// inside the window and clear of its neighbours, the pictures drawn.
TEST_P(MenuScreenshotTest, TheShopsCardsKeepTheirTextsAndPicturesInsideTheWindow) {
    // As a new account's reset leaves it: the first visit draws the daily offers.
    PlayerPrefsSafe::SetDate(keys::LastShopReloading, "01.01.2000 00:00:00");
    menu.AddBackend(true);
    menu.OpenAndSettle();
    menu.Click("OnShopButtonCLick");
    menu.Frames(2);
    ASSERT_TRUE(menu.Shown("Canvas/ShopPanel"));
    Draw();
    Keep("shop");

    const std::string window = "Canvas/ShopPanel/Window";
    std::vector<std::string> cards;
    for (int i = 0; i < 6; ++i) cards.push_back(window + "/Hangars/Hangar[" + std::to_string(i) + "]");
    for (int i = 0; i < 2; ++i) cards.push_back(window + "/Offers/DailyOffer[" + std::to_string(i) + "]");
    for (int i = 0; i < 6; ++i) cards.push_back(window + "/Offers/Offer[" + std::to_string(i) + "]");
    std::vector<platform::Rect> boxes;
    for (const std::string& card : cards) {
        ASSERT_NE(menu.At(card), nullptr) << card;
        ExpectInsideRim(window, card);
        const platform::Rect box = ReferenceRect(card);
        for (const platform::Rect& other : boxes) {
            EXPECT_TRUE(box.xMax() <= other.x || other.xMax() <= box.x || box.yMax() <= other.y || other.yMax() <= box.y)
                << card << " overlaps another card";
        }
        boxes.push_back(box);
        for (const char* label : {"/Name", "/Price"}) ExpectFits(card + label);
    }
    for (int i = 0; i < 6; ++i) ExpectFits(cards[static_cast<std::size_t>(i)] + "/DayLimit");
    ExpectFits(window + "/Hangars/Hangar[2]/OpenButton/Text");
    ExpectFits(window + "/Hangars/Hangar[2]/ChancesButton/Text");
    // The bottom line: the countdown, the close button and the coupons side by side.
    for (const char* path : {"/TimeToUpdate", "/CouponsText"}) {
        ExpectFits(window + path);
        const platform::Rect box = ReferenceRect(window + path);
        const platform::Rect close = ReferenceRect(window + "/CloseButton");
        EXPECT_TRUE(box.xMax() <= close.x || close.xMax() <= box.x) << path << " runs into the close button";
    }

    // The offers' plane pictures are painted and drawn.
    const std::vector<std::uint32_t> before = Pixels();
    const std::string picture = window + "/Offers/Offer[0]/Picture";
    menu.At(picture)->SetActive(false);
    Draw();
    EXPECT_GT(Differences(before, picture), 200) << "the offer's plane picture is not drawn";
    menu.At(picture)->SetActive(true);

    // The confirmation of a paid hangar and the chances of a coupon hangar, each text in its box.
    menu.Click("CreateAcceptContainerBuyingBg", 1);
    Draw();
    Keep("shop-confirmation");
    const std::string accept = "Canvas/ShopPanel/AcceptCaseBuyingWindow/Window";
    for (const char* path : {"/BodyText", "/FreeText", "/PriceText", "/PaidButton/Text", "/FreeButton/Text"}) {
        ExpectFits(accept + path);
        ExpectInsideRim(accept, accept + path);
    }
    menu.Click("OnEscapeButtonClicked");
    menu.Click("CreateChancesPanel", 3);
    Draw();  // the frame the panel opens in
    Keep("shop-chances");
    const std::string chances = "Canvas/ShopPanel/ChancesPanel/Window";
    float above = 0.0f;  // the bottom of the row above
    for (int row = 0; row < 7; ++row) {
        const std::string path = chances + "/Rows/ChanceRow[" + std::to_string(row) + "]";
        ASSERT_NE(menu.At(path), nullptr) << path;
        ExpectInsideRim(chances, path);
        EXPECT_GE(ReferenceRect(path).y, above) << path << " lies on the row above";
        above = ReferenceRect(path).yMax();
        ExpectFits(path + "/Outcome");
        ExpectFits(path + "/Chance");
    }
}

// An opening's results at rest: the coins and three planes side by side inside the results window,
// every name and rarity in its box, the pictures painted.
TEST_P(MenuScreenshotTest, TheResultsOfAnOpeningShowTheCoinsAndEveryPlaneInsideTheWindow) {
    PlayerPrefsSafe::SetDate(keys::LastShopReloading, "01.01.2000 00:00:00");
    menu.AddBackend(true);
    menu.OpenAndSettle();
    menu.Click("OnShopButtonCLick");
    menu.OnManager<ContainerLoot>().ScrollContainer(0, 20000.0f, std::vector<float>{1.0f}, false, 3, 0, 0.0f);
    menu.OnManager<ContainerLoot>().ShowResults();
    menu.Frames(2);
    Draw();
    Keep("shop-results");

    const std::string window = "Canvas/ShopPanel/ResultsPanel/Window";
    ExpectInsideRim(window, window + "/Rewards/CoinFrame");
    ExpectFits(window + "/Rewards/CoinFrame/Amount");
    for (int slot = 0; slot < 3; ++slot) {
        const std::string frame = window + "/Rewards/StaticPlaneFrame[" + std::to_string(slot) + "]";
        ASSERT_NE(menu.At(frame), nullptr) << frame;
        ExpectInsideRim(window, frame);
        ExpectFits(frame + "/Name");
        ExpectFits(frame + "/Rarity");
        const std::vector<std::uint32_t> before = Pixels();
        menu.At(frame + "/Picture")->SetActive(false);
        Draw();
        EXPECT_GT(Differences(before, frame + "/Picture"), 200) << frame << ": the plane's picture is not drawn";
        menu.At(frame + "/Picture")->SetActive(true);
    }
    ExpectFits(window + "/EscapeButton/Text");
}

// Text under a window's header band starts clear of the divider, in the frame the window opens.
TEST_P(MenuScreenshotTest, HelpAndChangelogTextKeepsItsDistanceFromTheHeader) {
    struct Case {
        std::vector<std::string> clicks;
        std::string window;
        std::string picture;
    };
    const std::vector<Case> cases{
        {{"OnPlayerStatisticsButtonCLick"}, "Canvas/PlayerStatisticsPanel/Window", "help"},
        {{"OnSettingsButtonCLick", "OnChangelogButtonCLick"}, "Canvas/ChangelogPanel/Window", "changelog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        for (const std::string& click : c.clicks) menu.Click(click);
        Draw();
        Keep(c.picture);
        const std::vector<std::uint32_t> before = Pixels();
        platform::Label& text = *menu.At(c.window + "/Text")->GetComponent<platform::Label>();
        const std::string kept = text.text;
        text.text.clear();
        Draw();
        std::vector<std::pair<int, int>> drawn = Changed(before, OutputRect(c.window));
        text.text = kept;
        ASSERT_FALSE(drawn.empty());
        int top = Height();
        for (auto [x, y] : drawn) top = std::min(top, y);
        const platform::Rect w = OutputRect(c.window);
        const float divider = w.y + WidgetKit::kHeaderDivider * w.height;
        EXPECT_GE(static_cast<float>(top), divider + 16.0f * Scale()) << "the text starts against the divider";
        ExpectFits(c.window + "/Text");
        menu.Escape();
    }
    // The changelog's pictures of the newest planes are laid out in that first frame as well.
    menu.Click("OnSettingsButtonCLick");
    menu.Click("OnChangelogButtonCLick");
    platform::GameObject* pictures = menu.At("Canvas/ChangelogPanel/Window/NewPlanes");
    ASSERT_EQ(pictures->childCount(), MenuSceneBuilder::kChangelogPlanes);
    for (int i = 1; i < pictures->childCount(); ++i) {
        EXPECT_TRUE(pictures->GetChild(i)->activeSelf());
        EXPECT_FALSE(platform::UiLayout::RectOf(*pictures->GetChild(i)).Overlaps(
            platform::UiLayout::RectOf(*pictures->GetChild(i - 1))));
    }
}

// The panel picture has its faint inner rim and its header divider where the layout expects them
// (fractions of the window, the picture painted at 1000 × 760).
TEST(MenuPanelPicture, HasItsInnerRimAndDividerWhereTheLayoutPlacesWidgets) {
    const platform::Sprite& panel = *art::SpriteLibrary::ResultPanel();
    auto brightness = [&panel](int x, int y) {
        const std::uint32_t p = panel.pixels[static_cast<std::size_t>(y * panel.width + x)];
        const int alpha = static_cast<int>(p & 0xFF);
        return ((static_cast<int>(p >> 24) + static_cast<int>((p >> 16) & 0xFF) + static_cast<int>((p >> 8) & 0xFF)) *
                alpha) / 255;
    };
    // Walking in from an edge: the brightest pixel is the rim, the brightest a little further in the
    // faint inner line.
    auto innerLine = [&](int length, auto&& at) {
        int rim = 0;
        for (int i = 0; i < length / 16; ++i) rim = at(i) > at(rim) ? i : rim;
        int line = rim + 4;
        for (int i = rim + 4; i < rim + 24; ++i) line = at(i) > at(line) ? i : line;
        return line;
    };
    const int fromLeft = innerLine(panel.width, [&](int i) { return brightness(i, panel.height / 2); });
    const int fromTop = innerLine(panel.height, [&](int i) { return brightness(panel.width / 2, i); });
    ASSERT_GT(fromLeft, 0);
    ASSERT_GT(fromTop, 0);
    EXPECT_GE(WidgetKit::kInnerRimX * panel.width, static_cast<float>(fromLeft));
    EXPECT_LE(WidgetKit::kInnerRimX * panel.width, static_cast<float>(fromLeft) + 4.0f);
    EXPECT_GE(WidgetKit::kInnerRimY * panel.height, static_cast<float>(fromTop));
    EXPECT_LE(WidgetKit::kInnerRimY * panel.height, static_cast<float>(fromTop) + 4.0f);
    // The divider: the brightest line between 10 % and 25 % down the middle.
    int divider = panel.height / 10;
    for (int y = divider; y < panel.height / 4; ++y) {
        if (brightness(panel.width / 2, y) > brightness(panel.width / 2, divider)) divider = y;
    }
    EXPECT_NEAR(WidgetKit::kHeaderDivider * panel.height, static_cast<float>(divider), 2.0f);
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuScreenshotTest,
                         ::testing::Values(Screen{1920, 1080}, Screen{1024, 576}, Screen{1024, 768},
                                           Screen{2400, 1080}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The menu and the statistics window at 4:3, 16:9 and a wide 20:9.
class MenuShapeTest : public MenuScreenshotTest {};

// The title is shown at every shape, inside the bar, clear of the offline marker and the coins.
TEST_P(MenuShapeTest, TheTitleFitsBesideTheOfflineMarker) {
    Draw();
    Keep("shape-menu");
    ASSERT_TRUE(menu.Shown("Canvas/TopBar/Title"));
    ASSERT_TRUE(menu.Shown("Canvas/TopBar/OfflineMarker"));
    ExpectFits("Canvas/TopBar/Title");
    const platform::Rect title = ReferenceRect("Canvas/TopBar/Title");
    const platform::Rect marker = ReferenceRect("Canvas/TopBar/OfflineMarker");
    const platform::Rect coins = ReferenceRect("Canvas/TopBar/MoneyText");
    const platform::Rect bar = ReferenceRect("Canvas/TopBar");
    // The title's text, not its box, must keep clear.
    platform::TextStyle style;
    style.fontPx = menu.At("Canvas/TopBar/Title")->GetComponent<platform::Label>()->fontSize * Scale();
    const float textWidth = renderer->MeasureText("PROPWASH", title.width * Scale(), style).width / Scale();
    const float textLeft = title.x + (title.width - textWidth) * 0.5f;
    EXPECT_LE(textLeft + textWidth + 8.0f, marker.x);
    EXPECT_GE(textLeft, coins.x + 200.0f);  // room for a five-figure balance
    EXPECT_GE(title.y, bar.y);
    EXPECT_LE(title.yMax(), bar.yMax());
}

TEST_P(MenuShapeTest, TheStatisticsTextStaysInsideItsWindow) {
    ClickAndDraw("OnStatisticsButtonCLick");
    Keep("shape-statistics");
    const std::string window = "Canvas/StatisticsPanel/Window";
    for (int column = 0; column < 2; ++column) {
        for (int line = 0; line < 9; ++line) {
            const std::string path =
                window + "/PlayerView/Column[" + std::to_string(column) + "]/Line[" + std::to_string(line) + "]";
            ExpectFits(path);
            ExpectInsideRim(window, path);
        }
    }
}

// The window is opaque: with everything behind it taken away, not one pixel inside its rim changes.
TEST_P(MenuShapeTest, NothingBehindShowsThroughTheStatisticsWindow) {
    const std::string window = "Canvas/StatisticsPanel/Window";
    ClickAndDraw("OnStatisticsButtonCLick");
    for (const char* tab : {"", "OnPlaneStatisticsButtonClicked"}) {
        SCOPED_TRACE(*tab ? tab : "the player's tab");
        if (*tab) ClickAndDraw(tab);
        const std::vector<std::uint32_t> over = Pixels();
        platform::GameObject& canvas = *menu.At("Canvas");
        std::vector<platform::GameObject*> behind;
        for (int i = 0; i < canvas.childCount(); ++i) {
            platform::GameObject* child = canvas.GetChild(i);
            if (child->name != "StatisticsPanel" && child->activeSelf()) behind.push_back(child);
        }
        ASSERT_FALSE(behind.empty());
        for (platform::GameObject* child : behind) child->SetActive(false);
        Draw();
        for (platform::GameObject* child : behind) child->SetActive(true);
        // Inside the rim and its rounded corners.
        const platform::Rect w = OutputRect(window);
        const platform::Rect inside{w.x + w.width * 0.08f, w.y + w.height * 0.08f, w.width * 0.84f, w.height * 0.84f};
        EXPECT_EQ(Changed(over, inside).size(), 0u) << "pixels of the window that show what lies behind it";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuShapeTest,
                         ::testing::Values(Screen{1024, 768}, Screen{1920, 1080}, Screen{2400, 1080}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace propwash::test
