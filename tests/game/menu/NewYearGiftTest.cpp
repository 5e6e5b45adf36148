// The New Year gift window: shown at a logged-in start of the menu while the winter hangar's free
// opening waits, at most once a calendar day on the device, never on top of a first start's
// changelog; its button opens the shop, where the winter hangar reads «Бесплатно»; its close button
// and a tap outside it close it.

#include <string>

#include <gtest/gtest.h>

#include "game/hangars/Container.h"
#include "game/save/SavedKeys.h"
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

    // The next start of the same day does not show it again.
    menu.Open();
    menu.Frames(2);
    EXPECT_FALSE(menu.Shown(kGift)) << "once a day";
}

TEST_F(NewYearGiftTest, ItClosesByItsCloseButtonOrATapOutsideButNotByATapOnIt) {
    struct Case {
        const char* what;
        bool closeButton;  // else a tap outside the window
    };
    for (const Case& c : {Case{"the close button", true}, Case{"a tap outside", false}}) {
        SCOPED_TRACE(c.what);
        MenuScene scene;
        MenuScene::SkipChangelog();
        PlayerPrefsSafe::SetInt(keys::NumberOfNewYear, 0);
        scene.AddBackend(true);
        scene.OpenAndSettle();
        ASSERT_TRUE(scene.Shown(kGift));
        EXPECT_EQ(scene.Text(kGift + std::string("/Window/CloseButton/Text")), "Закрыть");
        // The window itself takes a tap without closing.
        scene.engine().input().QueueClick({960.0f, 540.0f});
        scene.Frame();
        EXPECT_TRUE(scene.Shown(kGift));
        if (c.closeButton) {
            scene.Click("CloseNewYearGift");
        } else {
            scene.engine().input().QueueClick({40.0f, 40.0f});
            scene.Frame();
        }
        EXPECT_FALSE(scene.Shown(kGift));
        EXPECT_FALSE(scene.Shown(kShop)) << "closing is not going to the shop";
        scene.Frames(30);
        EXPECT_FALSE(scene.Pressable("OnPlayButtonClick").empty());
        EXPECT_NE(scene.menu().PlaneInMenu(), nullptr) << "the plane shows again";
    }
}

// The day is the device's calendar day: shown a second before midnight, it stays away until midnight
// and comes back at it.
TEST_F(NewYearGiftTest, ItComesBackOnTheNextCalendarDay) {
    struct Case {
        const char* nextStart;
        bool shows;
    };
    const Case cases[] = {
        {"16.03.2024 23:59:59", false},
        {"17.03.2024 00:00:00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nextStart);
        MenuScene scene;
        MenuScene::SkipChangelog();
        PlayerPrefsSafe::SetInt(keys::NumberOfNewYear, 0);
        platform::Clock::Set(DateTime::ParseText("16.03.2024 00:00:00"));
        scene.AddBackend(true);
        scene.OpenAndSettle();
        ASSERT_TRUE(scene.Shown(kGift));
        scene.Click("CloseNewYearGift");
        platform::Clock::Set(DateTime::ParseText(c.nextStart));
        scene.Open();
        scene.Frames(2);
        EXPECT_EQ(scene.Shown(kGift), c.shows);
    }
}

TEST_F(NewYearGiftTest, TheDayItShowedIsKeptOnTheDeviceOnly) {
    const SavedKey* key = SavedKeys::Find(keys::NewYearGiftShown);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->reset, CloudReset::NotCarried);
    EXPECT_TRUE(key->cloudField.empty());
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
