// The property panel of the selected plane and the level panel.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "game/art/Palette.h"

#include "game/menu/Plane.h"
#include "game/menu/PlaneLvlPanel.h"
#include "game/rules/FormatNumsHelper.h"
#include "tests/game/menu/MenuTestSupport.h"
#include "ui/Slider.h"

namespace propwash::test {
namespace {

// Runs the real menu scene against a fresh store and reads back the on-screen labels and slider by
// hierarchy path. The fixture takes the expected level figures from the loaded plane's own speed
// and boost, so those expectations follow the catalogue, while some property texts are pinned as
// literals. Experience is seeded by opening the scene once to learn the plane's base, writing the
// store, then loading the scene again. The last test needs no scene: it checks the experience sum
// directly and against the level formula.
constexpr const char* kLeft = "Canvas/PlaneView/Properties/LeftProperties";
constexpr const char* kRight = "Canvas/PlaneView/Properties/RightProperties";
constexpr const char* kName = "Canvas/PlaneView/NamePlate/PlaneName";
constexpr const char* kLevel = "Canvas/PlaneLvlPanel/Window/";

class PlaneLevelTest : public ::testing::Test {
protected:
    // The member menu is built before this body runs, and its constructor installs the store, so
    // the changelog mark lands in the store the test will use.
    PlaneLevelTest() { MenuScene::SkipChangelog(); }

    // The plane's level base: 9 × start speed + 9 × boost.
    float Base(int id) {
        Plane& plane = *menu.menu().GetPlaneTemplate(id)->plane;
        return 9.0f * plane.startSpeed + 9.0f * plane.GetBoost();
    }
    std::string Level(const char* child) { return menu.Text(std::string(kLevel) + child); }
    float Bar() {
        return menu.At(std::string(kLevel) + "ExperienceSlider")->GetComponent<platform::Slider>()->value();
    }

    MenuScene menu;
};

// Returns the id of the first catalogue plane of the wanted kind, or -1 if there is none; callers
// must check before using it as an index.
int FirstPlane(bool jet) {
    for (const PlaneSpec& plane : MenuScene::Catalogue().Planes()) {
        if (plane.isReactive == jet) return plane.id;
    }
    return -1;
}

TEST_F(PlaneLevelTest, ThePropertyTextsCarryTheValuesAndUnitsOfThePlane) {
    const int jet = FirstPlane(true);
    ASSERT_GE(jet, 0);
    Own(jet);
    menu.OpenAndSettle();
    Menu& m = menu.menu();
    // These figures belong to plane 0, which is selected at the start, and change with the shipped
    // catalogue.
    EXPECT_EQ(menu.Text(kLeft), "Нач. скорость: 260 км/ч\n\nМакс. скорость: 460 км/ч\n\nМощность двигателя: 1100 л. с.");
    const std::string right = menu.Text(kRight);
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(right.rfind("Управляемость: 4.2\n\nУскорение: ", 0), 0u) << right;
    EXPECT_NE(right.find("\n\nМасса: 1940 кг"), std::string::npos) << right;
    // Two decimals for the boost and the multiplier.
    char boost[32];
    std::snprintf(boost, sizeof boost, "%.2f", static_cast<double>(m.Boost()));
    EXPECT_NE(right.find(std::string("Ускорение: ") + boost + "\n\nМножитель: "), std::string::npos) << right;
    EXPECT_EQ(menu.Text(kName), PlaneName(0));
    EXPECT_EQ(menu.Text("Canvas/PlaneView/LevelButton/Text"), "1 lvl");

    m.OnPlaneButtonClick(jet);
    const std::string left = menu.Text(kLeft);
    // The suffix length is counted in bytes, not letters: the space and two Cyrillic letters take
    // 5 in UTF-8.
    EXPECT_EQ(left.substr(left.size() - std::string(" кН").size()), " кН") << left;
    EXPECT_EQ(menu.Text(kName), PlaneName(jet));
}

TEST_F(PlaneLevelTest, TheNameTakesTheColourOfTheRarityWord) {
    menu.OpenAndSettle();
    Menu& m = menu.menu();
    // A reference to the menu's own record, so each rarity written below is what ChangePropertyes
    // reads.
    Plane& record = *m.GetPlaneTemplate(0)->plane;
    // Order matters: the unknown last word keeps the colour its predecessor set, so "winter" must
    // stay just before it.
    const std::vector<std::pair<std::string, platform::Color>> cases{
        {"common", art::Palette::kCommonTitle},
        {"rare", {0.0f, 1.0f, 0.0f, 1.0f}},
        {"veryRare", {0.8f, 0.2f, 0.8f, 1.0f}},
        {"legendary", {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}},
        {"winter", {1.0f, 1.0f, 1.0f, 1.0f}},
        {"mythic", {1.0f, 1.0f, 1.0f, 1.0f}},  // unchanged from the case before
    };
    for (const auto& [rarity, colour] : cases) {
        record.rarity = rarity;
        m.ChangePropertyes(0);
        EXPECT_EQ(menu.TextColor(kName), colour) << rarity;
    }
    // A common plane's title is a light, clear colour on the dark plate, not the grey of a
    // disabled text.
    const platform::Color common = art::Palette::kCommonTitle;
    // The weights add up to 1, so pure white scores 1.0.
    EXPECT_GT(0.2126f * common.r + 0.7152f * common.g + 0.0722f * common.b, 0.8f);
}

TEST_F(PlaneLevelTest, TheLevelPanelAtLevelOneCountsFromNothing) {
    menu.OpenAndSettle();
    menu.Click("OnPlaneLvlButtonClick");
    EXPECT_EQ(Level("LvlText"), "1 уровень");
    EXPECT_EQ(Level("PercentText"), "0.0%");
    EXPECT_FLOAT_EQ(Bar(), 0.0f);
    EXPECT_EQ(Level("ExperienceText"), "0 /" + FormatNumsHelper::FormatNum(Base(0)) + " exp");
    EXPECT_NE(Level("Hint").find("метры, которые вы пролетели на этом самолёте"), std::string::npos) << Level("Hint");
}

TEST_F(PlaneLevelTest, TheLevelPanelShowsTheShareOfTheCurrentLevel) {
    menu.Open();
    const float base = Base(0);
    // Level 2 and three quarters of the way to level 3.
    const float experience = base + 0.75f * base * 1.087f;
    StoreFloat(keys::Experience, 0, experience);
    // Loading the scene again builds a new menu, which starts from the experience just stored.
    menu.engine().LoadSceneNow(MenuSceneBuilder::kSceneIndex);
    menu.Frames(2);
    EXPECT_EQ(menu.menu().PlaneLvl(), 2);
    EXPECT_EQ(menu.Text("Canvas/PlaneView/LevelButton/Text"), "2 lvl");
    menu.Click("OnPlaneLvlButtonClick");
    EXPECT_EQ(Level("LvlText"), "2 уровень");
    EXPECT_EQ(Level("PercentText"), "75.0%");
    EXPECT_NEAR(Bar(), 0.75f, 1e-4f);
    EXPECT_EQ(Level("ExperienceText"), FormatNumsHelper::FormatNum(experience) + " /" +
                                           FormatNumsHelper::FormatNum(base + base * 1.087f) + " exp");
}

TEST_F(PlaneLevelTest, AtTheTopLevelThePanelShowsMaxAndAFullBar) {
    menu.Open();
    StoreFloat(keys::Experience, 0, Base(0) * 1000.0f);
    menu.engine().LoadSceneNow(MenuSceneBuilder::kSceneIndex);
    menu.Frames(2);
    menu.Click("OnPlaneLvlButtonClick");
    EXPECT_EQ(Level("LvlText"), "50 уровень");
    EXPECT_EQ(Level("PercentText"), "max");
    EXPECT_FLOAT_EQ(Bar(), 1.0f);
    // At the top level there is no next goal, so the text has no slash and second number.
    EXPECT_EQ(Level("ExperienceText"), FormatNumsHelper::FormatNum(Base(0) * 1000.0f) + " exp");
    EXPECT_EQ(menu.Text("Canvas/PlaneView/LevelButton/Text"), "50 lvl");
}

TEST(FullExperienceTest, SumsTheStepsOfEveryLevelUpToTheGivenOne) {
    // 9 × 300 + 9 × 2 = 2718, so the total for two levels is 2718 × 2.087, about 5672.5.
    const float base = 9.0f * 300.0f + 9.0f * 2.0f;
    EXPECT_FLOAT_EQ(PlaneLvlPanel::FullExperienceToNextLvl(300.0f, 1.0f, 0, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(PlaneLvlPanel::FullExperienceToNextLvl(300.0f, 1.0f, -3, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(PlaneLvlPanel::FullExperienceToNextLvl(300.0f, 1.0f, 1, 2.0f), base);
    EXPECT_FLOAT_EQ(PlaneLvlPanel::FullExperienceToNextLvl(300.0f, 1.0f, 2, 2.0f), base + base * 1.087f);
    // The level formula agrees: exactly the total for level lvl reaches level lvl + 1.
    for (int lvl : {1, 5, 20, 48}) {
        const float total = PlaneLvlPanel::FullExperienceToNextLvl(300.0f, 1.0f, lvl, 2.0f);
        // The small surplus keeps float rounding from leaving the total just short of the
        // threshold, which would give lvl instead of lvl + 1.
        EXPECT_EQ(FormatNumsHelper::CheckLvl(total * 1.0001f, 300.0f, 1.0f, 2.0f), lvl + 1) << lvl;
    }
}

}  // namespace
}  // namespace propwash::test
