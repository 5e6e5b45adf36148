// The New Year gift window: shown at a logged-in start of the menu while the winter hangar's free
// opening waits, once in that start, never on top of a first start's changelog; its button opens the
// shop, where the winter hangar reads «Бесплатно».

#include <string>

#include <gtest/gtest.h>

#include "game/hangars/Container.h"
#include "tests/game/menu/MenuTestSupport.h"
#include "tests/support/TimeZoneForTest.h"

namespace propwash::test {
namespace {

constexpr const char* kGift = "Canvas/NewYearGiftWindow";
constexpr const char* kShop = "Canvas/ShopPanel";
constexpr const char* kWinterHangar = "Canvas/ShopPanel/Window/Hangars/Hangar[4]";

class NewYearGiftTest : public ::testing::Test {
protected:
    NewYearGiftTest() {
        MenuScene::SkipChangelog();
        PlayerPrefsSafe::SetInt(keys::NumberOfNewYear, 0);  // a player who has not opened it
    }

    void Open(bool logged = true) {
        menu.AddBackend(logged);
        menu.OpenAndSettle();
    }

    propwash::testing::TimeZoneForTest zone{"MSK-3"};
    MenuScene menu;
};

TEST_F(NewYearGiftTest, ItShowsOnceAtAStartAndItsButtonOpensTheShop) {
    Open();
    ASSERT_TRUE(menu.Shown(kGift));
    EXPECT_TRUE(menu.Pressable("OnPlayButtonClick").empty()) << "the window covers the menu";

    menu.Click("OpenNewYearGift");
    EXPECT_FALSE(menu.Shown(kGift));
    ASSERT_TRUE(menu.Shown(kShop));

    menu.Click("OnShopEscapeButtonClick");
    menu.Frames(30);
    EXPECT_FALSE(menu.Shown(kShop));
    EXPECT_FALSE(menu.Shown(kGift)) << "once in a start";
    EXPECT_FALSE(menu.Pressable("OnPlayButtonClick").empty());

    // The next start of the menu shows it again while the winter hangar still waits.
    menu.Open();
    menu.Frames(2);
    EXPECT_TRUE(menu.Shown(kGift));
}

TEST_F(NewYearGiftTest, TheShopItOpensOffersTheWinterHangarsFreeOpening) {
    Open();
    menu.Click("OpenNewYearGift");
    menu.Frames(2);
    ASSERT_TRUE(menu.Shown(kShop));
    EXPECT_EQ(menu.Text(kWinterHangar + std::string("/Price")), Container::kFreeText);
    menu.At(kWinterHangar)->GetComponent<Container>()->StartContainer();
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::NumberOfNewYear), Container::kNewYearOpened);

    // Opened, the winter hangar no longer calls at the next start.
    menu.Open();
    menu.Frames(2);
    EXPECT_FALSE(menu.Shown(kGift));
}

TEST_F(NewYearGiftTest, ItStaysAwayWhenTheWinterHangarCannotBeOpenedOrTheChangelogIsUp) {
    struct Case {
        const char* what;
        const char* clock;
        int numberOfNewYear;
        bool logged;
        bool firstStart;  // the changelog opens
    };
    const Case cases[] = {
        {"the winter hangar already opened", MenuScene::kStartTime, Container::kNewYearOpened, true, false},
        {"a second before the New Year moment", "31.12.2023 23:59:59", 0, true, false},
        {"not logged in", MenuScene::kStartTime, 0, false, false},
        {"the changelog of a first start", MenuScene::kStartTime, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuScene scene;
        if (!c.firstStart) MenuScene::SkipChangelog();
        PlayerPrefsSafe::SetInt(keys::NumberOfNewYear, c.numberOfNewYear);
        platform::Clock::Set(DateTime::ParseText(c.clock));
        scene.AddBackend(c.logged);
        scene.OpenAndSettle();
        EXPECT_FALSE(scene.Shown(kGift));
    }
    // At the moment itself the gift is due.
    MenuScene scene;
    MenuScene::SkipChangelog();
    PlayerPrefsSafe::SetInt(keys::NumberOfNewYear, 0);
    platform::Clock::Set(DateTime::ParseText(std::string(Container::kNewYearMoment)));
    scene.AddBackend(true);
    scene.OpenAndSettle();
    EXPECT_TRUE(scene.Shown(kGift));
}

}  // namespace
}  // namespace propwash::test
