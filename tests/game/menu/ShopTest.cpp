// The shop in the real menu with a logged-in stand-in backend: the midnight refresh, the daily
// cards, buying for coins and for coupons, and closing the shop.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/content/GameContent.h"
#include "game/hangars/Container.h"
#include "game/menu/Shop.h"
#include "game/menu/ShopPlane.h"
#include "tests/game/menu/MenuTestSupport.h"
#include "tests/support/TimeZoneForTest.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace propwash::test {
namespace {

// Drives the shop through the real menu scene and checks both what its cards and windows show and
// what ends up in the saved keys. Starting balances, refresh stamps and, where it matters, the
// clock are set before the scene opens; then buttons are pressed by handler name, frames are run,
// and labels, window visibility and saved values are read back. The fixture keeps one menu, while
// a test that loops over cases builds a fresh MenuScene for each. Plane ids, pools and prices are
// taken from the shipped catalogue, so the expectations follow it when an offer changes.
constexpr const char* kOffers = "Canvas/ShopPanel/Window/Offers/";
constexpr const char* kMoneyWindow = "Canvas/ShopPanel/AcceptBuyingWindow";
constexpr const char* kCouponWindow = "Canvas/ShopPanel/AcceptBuyingByCouponsWindow";
// These two index keys::DayOpened. The same number 1 picks Hangar[1] in the scene, whose DayLimit
// label shows the corporals' count.
constexpr int kCorporals = 1;
constexpr int kSergeants = 3;

const ShopCatalogue& Offers() { return propwash::testing::ShippedContent().shop; }

class ShopTest : public ::testing::Test {
protected:
    // The menu member is built before this body runs, so these writes come after the scene object
    // exists but before it is opened. The round balance lets a test check a charge as 100000 minus
    // the offer's cost, or no charge as exactly 100000.
    ShopTest() {
        MenuScene::SkipChangelog();
        PlayerPrefsSafe::SetFloat(keys::Money, 100000.0f);
    }

    // Keys that the opening shop should see must be stored before this call, because the refresh
    // check has already run when it returns. It returns void because ASSERT_TRUE can only be used
    // in a void function.
    void OpenShop() {
        backend = &menu.AddBackend(true);
        menu.OpenAndSettle();
        menu.Click("OnShopButtonCLick");
        menu.Frame();
        ASSERT_TRUE(menu.Shown("Canvas/ShopPanel"));
    }
    // Gives the path of the card itself, with no trailing slash; callers append "/Price", "/Name"
    // and so on.
    static std::string Daily(int index) { return std::string(kOffers) + "DailyOffer[" + std::to_string(index) + "]"; }
    static std::string Fixed(int index) { return std::string(kOffers) + "Offer[" + std::to_string(index) + "]"; }
    // The fixed card of the first offer paid that way.
    static int FirstFixed(ShopCurrency currency) {
        // The index is the distance from the start to the first match. The catalogue must hold an
        // offer in that currency: with none, the result would equal the list's size, one past the
        // last valid index.
        const auto& fixed = Offers().FixedOffers();
        return static_cast<int>(std::find_if(fixed.begin(), fixed.end(),
                                             [currency](const ShopOfferSpec& o) { return o.currency == currency; }) -
                                fixed.begin());
    }
    // The buy button's index among the pressable ones of its handler: daily cards come first.
    static std::size_t MoneyButton(int fixedIndex) {
        // Starts past the daily cards, each of which has a coin button of its own. With two daily
        // cards and fixed offers paid by money, coupons, money, the card at index 2 gives 2 + 1 =
        // 3.
        std::size_t index = Offers().DailyOffers().size();
        for (int i = 0; i < fixedIndex; ++i) {
            // Coupon cards are skipped because their buttons call BuyPlaneByCoupons and so are not
            // counted under BuyPlane.
            if (Offers().FixedOffers()[static_cast<std::size_t>(i)].currency == ShopCurrency::Money) ++index;
        }
        return index;
    }
    // Sets the moment the next refresh is measured from, in the same text form the shop itself
    // saves.
    static void StoreShopStamp(const DateTime& moment) { PlayerPrefsSafe::SetDate(keys::LastShopReloading, moment.ToText()); }

    MenuScene menu;
    // Null until OpenShop has run; only a test that called it may read what was sent.
    FakeMenuBackend* backend = nullptr;
};

// With no stamp stored there is no day to compare with, so the visit saves the current time as it
// is, not cut to midnight, and both daily plane ids stay at 0.
TEST_F(ShopTest, TheFirstVisitOnlyStampsTheTime) {
    OpenShop();
    EXPECT_EQ(PlayerPrefsSafe::GetDate(keys::LastShopReloading), DateTime::ParseText(MenuScene::kStartTime).ToText());
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::CommonRadnomShopPlaneId), 0);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::RareRadnomShopPlaneId), 0);
}

TEST_F(ShopTest, TheShopRefreshesOnceADayAlignedToMidnight) {
    // In this POSIX notation the sign is reversed: MSK-3 is three hours ahead of UTC. Fixing the
    // zone keeps the expected midnight the same on every machine.
    propwash::testing::TimeZoneForTest zone{"MSK-3"};
    struct Case {
        double secondsAgo;
        bool refreshes;
    };
    // The two sides of the limit: one second less than 24 hours keeps the day, exactly 24 hours
    // starts a new one.
    for (const Case& c : {Case{86399.0, false}, Case{86400.0, true}}) {
        SCOPED_TRACE(c.secondsAgo);
        MenuScene scene;
        MenuScene::SkipChangelog();
        const DateTime now = DateTime::ParseText(MenuScene::kStartTime);
        const DateTime stamp = now.AddSeconds(-c.secondsAgo);
        StoreShopStamp(stamp);
        // Counts above zero, so that a reset can be told from a count that was never set.
        PlayerPrefsSafe::SetInt(keys::DayOpened[kCorporals], 4);
        PlayerPrefsSafe::SetInt(keys::DayOpened[kSergeants], 2);
        // The common id is filled in and the rare one left at 0. A rare id that changes therefore
        // shows that the refresh drew it, not a first-time fill.
        PlayerPrefsSafe::SetInt(keys::CommonRadnomShopPlaneId, Offers().DailyOffers()[0].pool[0]);
        scene.AddBackend(true);
        scene.OpenAndSettle();
        scene.Click("OnShopButtonCLick");
        scene.Frame();
        const std::string limit = "Canvas/ShopPanel/Window/Hangars/Hangar[1]/DayLimit";
        if (c.refreshes) {
            EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::DayOpened[kCorporals]), 0);
            EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::DayOpened[kSergeants]), 0);
            EXPECT_EQ(scene.Text(limit), "0/10");
            // The saved stamp is the day's midnight, not the moment of the visit, so the next
            // refresh falls due at the following midnight and does not drift with the hour the
            // player came.
            EXPECT_EQ(PlayerPrefsSafe::GetDate(keys::LastShopReloading), "15.03.2024 00:00:00");
            const std::vector<int>& rare = Offers().DailyOffers()[1].pool;
            // The draw is random, so the test can only require that the plane belongs to the rare
            // pool.
            EXPECT_NE(std::find(rare.begin(), rare.end(), PlayerPrefsSafe::GetInt(keys::RareRadnomShopPlaneId)), rare.end());
        } else {
            EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::DayOpened[kCorporals]), 4);
            EXPECT_EQ(scene.Text(limit), "4/10");
            EXPECT_EQ(PlayerPrefsSafe::GetDate(keys::LastShopReloading), stamp.ToText());
            EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::RareRadnomShopPlaneId), 0) << "the common id is set: no draw";
        }
    }
}

TEST_F(ShopTest, AnOpenShopRefreshesAtMidnightAndCountsDownToIt) {
    propwash::testing::TimeZoneForTest zone{"MSK-3"};
    platform::Clock::Set(DateTime::ParseText("15.03.2024 23:59:50"));
    // From this stamp to the clock's 23:59:50 is 86390 seconds, ten short of a day, so opening the
    // shop must not refresh it yet.
    StoreShopStamp(DateTime::ParseText("15.03.2024 00:00:00"));
    PlayerPrefsSafe::SetInt(keys::CommonRadnomShopPlaneId, Offers().DailyOffers()[0].pool[0]);
    PlayerPrefsSafe::SetInt(keys::DayOpened[kCorporals], 7);
    OpenShop();
    // rfind with position 0 tests for a prefix; the time after it is left unchecked.
    EXPECT_EQ(menu.Text("Canvas/ShopPanel/Window/TimeToUpdate").rfind("До обновления ", 0), 0u);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::DayOpened[kCorporals]), 7);
    // Ten and a half seconds carry the clock from 23:59:50 just past midnight while the shop stays
    // open, so the reset below comes from the running shop and not from opening it.
    menu.Run(10.5);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::DayOpened[kCorporals]), 0);
    EXPECT_EQ(PlayerPrefsSafe::GetDate(keys::LastShopReloading), "16.03.2024 00:00:00");
}

TEST_F(ShopTest, TheDailyCardIsRedrawnWhenItsPlaneChanges) {
    const DailyOfferSpec& common = Offers().DailyOffers()[0];
    // Two different planes are needed below, one to show first and one to change to.
    ASSERT_GE(common.pool.size(), 2u);
    PlayerPrefsSafe::SetInt(keys::CommonRadnomShopPlaneId, common.pool[0]);
    // A stamp equal to the current time keeps the opening from refreshing, which could draw
    // another plane over the one set above.
    StoreShopStamp(DateTime::ParseText(MenuScene::kStartTime));
    OpenShop();
    EXPECT_EQ(menu.Text(Daily(0) + "/Name"), PlaneName(common.pool[0]));
    // A requested purchase hides the price backing; the new plane brings it back, the window for the
    // old one still open.
    menu.Click("BuyPlane", 0);
    menu.Frame();
    EXPECT_EQ(menu.Text(Daily(0) + "/Price"), "Отправлен запрос");
    EXPECT_FALSE(menu.At(Daily(0) + "/PriceBacking")->GetComponent<platform::Image>()->enabled());

    // Only the saved id is changed and no card is told, so the redraw has to come from the card
    // noticing it in its own frame.
    PlayerPrefsSafe::SetInt(keys::CommonRadnomShopPlaneId, common.pool[1]);
    menu.Frame();
    EXPECT_EQ(menu.Text(Daily(0) + "/Name"), PlaneName(common.pool[1]));
    EXPECT_EQ(menu.Text(Daily(0) + "/Price"), std::to_string(common.cost));
    EXPECT_TRUE(menu.At(Daily(0) + "/PriceBacking")->GetComponent<platform::Image>()->enabled());
    menu.Click("OnEscapeAcceptBuyingWindowButtonClicked");

    // GetPlane grants the plane to the player here; it is not a lookup. Returning the card to that
    // plane must then show it as owned, not bring back its price.
    menu.menu().GetPlane(common.pool[0]);
    PlayerPrefsSafe::SetInt(keys::CommonRadnomShopPlaneId, common.pool[0]);
    menu.Frames(2);
    EXPECT_EQ(menu.Text(Daily(0) + "/Name"), PlaneName(common.pool[0]));
    EXPECT_EQ(menu.Text(Daily(0) + "/Price"), "В ангаре");
}

TEST_F(ShopTest, CouponsExactlyEqualToThePriceBuyThePlaneAndLeaveNone) {
    const int card = FirstFixed(ShopCurrency::Coupons);
    const ShopOfferSpec& offer = Offers().FixedOffers()[static_cast<std::size_t>(card)];
    // Exactly the price, the lowest balance that may buy: a check that asked for more than the
    // price would fail here.
    PlayerPrefsSafe::SetInt(keys::TrialCoupons, offer.cost);
    OpenShop();
    menu.Click("BuyPlaneByCoupons", 0);
    ASSERT_TRUE(menu.Shown(kCouponWindow));
    EXPECT_EQ(menu.Text(std::string(kCouponWindow) + "/Window/PlaneName"), PlaneName(offer.id));
    EXPECT_EQ(menu.Text(std::string(kCouponWindow) + "/Window/Price"), std::to_string(offer.cost));
    menu.Click("OnAcceptBuyingByCouponsButtonClicked");
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons), 0);
    EXPECT_TRUE(StoredOwned(offer.id));
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::IdPlayerPlane), 0) << "a coupon plane is granted, not selected";
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 100000.0f);
    // The last message sent to the backend must be the player's data, so the purchase is not left
    // on the device alone.
    EXPECT_EQ(backend->sent.back(), "Data");
    EXPECT_FALSE(menu.Shown(kCouponWindow));
    EXPECT_FALSE(menu.Shown("Canvas/ShopPanel"));
}

TEST_F(ShopTest, OneCouponShortBuysNothingAndClosesTheWindow) {
    const ShopOfferSpec& offer = Offers().FixedOffers()[static_cast<std::size_t>(FirstFixed(ShopCurrency::Coupons))];
    PlayerPrefsSafe::SetInt(keys::TrialCoupons, offer.cost - 1);
    OpenShop();
    menu.Click("BuyPlaneByCoupons", 0);
    // The confirm button can be pressed even without enough coupons; the refusal happens in its
    // handler. Unlike a purchase, a refusal closes only this window and leaves the shop open.
    menu.Click("OnAcceptBuyingByCouponsButtonClicked");
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons), offer.cost - 1);
    EXPECT_FALSE(StoredOwned(offer.id));
    EXPECT_FALSE(menu.Shown(kCouponWindow));
    EXPECT_TRUE(menu.Shown("Canvas/ShopPanel"));
}

// The window's texts are for the player: whatever plane shares the shown name, the window buys the
// card's own plane at the card's price.
TEST_F(ShopTest, TheConfirmationBuysTheCardsOwnPlaneAndPriceWhateverItsTextsRead) {
    const int card = FirstFixed(ShopCurrency::Money);
    const ShopOfferSpec& offer = Offers().FixedOffers()[static_cast<std::size_t>(card)];
    // Any other plane's id will do. Its name is written into the window below, so code that looked
    // the plane up by the shown text would grant this one instead.
    const int namesake = offer.id + 1;
    OpenShop();
    menu.Click("BuyPlane", MoneyButton(card));
    ASSERT_TRUE(menu.Shown(kMoneyWindow));
    EXPECT_EQ(menu.Text(std::string(kMoneyWindow) + "/Window/PlaneName"), PlaneName(offer.id));
    menu.At(std::string(kMoneyWindow) + "/Window/PlaneName")->GetComponent<platform::Label>()->text = PlaneName(namesake);
    // Were the charge read from the label, the player would pay 1 and the balance check below
    // would fail.
    menu.At(std::string(kMoneyWindow) + "/Window/Price")->GetComponent<platform::Label>()->text = "1";
    menu.Click("OnAcceptBuyingButtonClicked");
    EXPECT_TRUE(StoredOwned(offer.id));
    EXPECT_FALSE(StoredOwned(namesake));
    // A plane bought for coins is also selected as the player's plane, whereas one bought for
    // coupons is only granted.
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::IdPlayerPlane), offer.id);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 100000.0f - static_cast<float>(offer.cost));
    EXPECT_FALSE(menu.Shown("Canvas/ShopPanel"));
}

TEST_F(ShopTest, TooFewCoinsCloseTheWindowWithoutACharge) {
    const int card = FirstFixed(ShopCurrency::Money);
    const ShopOfferSpec& offer = Offers().FixedOffers()[static_cast<std::size_t>(card)];
    PlayerPrefsSafe::SetFloat(keys::Money, static_cast<float>(offer.cost - 1));
    OpenShop();
    menu.Click("BuyPlane", MoneyButton(card));
    menu.Click("OnAcceptBuyingButtonClicked");
    EXPECT_FALSE(StoredOwned(offer.id));
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), static_cast<float>(offer.cost - 1));
    EXPECT_FALSE(menu.Shown(kMoneyWindow));
}

// «Отправлен запрос» stands while the card's window is open; a refused or cancelled purchase shows
// the card's price again, with its backing, from the next frame on, and no message.
TEST_F(ShopTest, ARefusedOrCancelledPurchaseShowsTheCardsPriceAgain) {
    struct Case {
        const char* what;
        ShopCurrency currency;
        bool shortOfIt;  // one coin or coupon short of the price; else enough
        // The handler pressed to end the purchase; null means the back key is used instead.
        const char* close;
    };
    const Case cases[] = {
        {"one coin short", ShopCurrency::Money, true, "OnAcceptBuyingButtonClicked"},
        {"cancelled for coins", ShopCurrency::Money, false, "OnEscapeAcceptBuyingWindowButtonClicked"},
        {"one coupon short", ShopCurrency::Coupons, true, "OnAcceptBuyingByCouponsButtonClicked"},
        {"cancelled for coupons", ShopCurrency::Coupons, false, "OnEscapeAcceptBuyingByCouponsWindowButtonClicked"},
        {"closed by the back key", ShopCurrency::Money, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuScene scene;
        MenuScene::SkipChangelog();
        const int card = FirstFixed(c.currency);
        const ShopOfferSpec& offer = Offers().FixedOffers()[static_cast<std::size_t>(card)];
        const bool coupons = c.currency == ShopCurrency::Coupons;
        // For an offer costing 50 coupons, the short case stores 49 coupons and no coins, and the
        // cancelled case stores 50. The currency that is not used is set to 0, and both balances
        // are compared at the end.
        const int funds = c.shortOfIt ? offer.cost - 1 : offer.cost;
        PlayerPrefsSafe::SetFloat(keys::Money, static_cast<float>(coupons ? 0 : funds));
        PlayerPrefsSafe::SetInt(keys::TrialCoupons, coupons ? funds : 0);
        scene.AddBackend(true);
        scene.OpenAndSettle();
        scene.Click("OnShopButtonCLick");
        scene.Frame();
        const std::string price = Fixed(card) + "/Price";
        if (coupons) {
            scene.Click("BuyPlaneByCoupons", 0);
        } else {
            scene.Click("BuyPlane", MoneyButton(card));
        }
        // Several frames pass so that the request text is shown to last, and is not painted over
        // by the card's own update while the window is open.
        scene.Frames(3);
        EXPECT_EQ(scene.Text(price), ShopPlane::kRequestedText) << "the window is open";
        if (c.close) {
            scene.Click(c.close);
        } else {
            scene.Escape();
        }
        EXPECT_EQ(scene.Text(price), std::to_string(offer.cost));
        EXPECT_TRUE(scene.At(Fixed(card) + "/PriceBacking")->GetComponent<platform::Image>()->enabled());
        EXPECT_FALSE(StoredOwned(offer.id));
        EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), static_cast<float>(coupons ? 0 : funds));
        EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons), coupons ? funds : 0);
        // In every case, the back key included, only the purchase window closes and the shop
        // stays.
        EXPECT_TRUE(scene.Shown("Canvas/ShopPanel"));
    }
}

// A plane granted while the shop is open (by a hangar) turns its card to «В ангаре» in the next
// frame, and the card's buy button dims; its handler still runs and changes nothing.
TEST_F(ShopTest, AGrantedPlanesCardReadsInTheHangarAtTheNextFrame) {
    const int card = FirstFixed(ShopCurrency::Money);
    const ShopOfferSpec& offer = Offers().FixedOffers()[static_cast<std::size_t>(card)];
    OpenShop();
    const std::string buy = Fixed(card) + "/BuyButton";
    EXPECT_FALSE(menu.At(buy)->GetComponent<platform::Button>()->dimmed);
    menu.menu().GetPlane(offer.id);
    menu.Frame();
    EXPECT_EQ(menu.Text(Fixed(card) + "/Price"), ShopPlane::kOwnedText);
    EXPECT_TRUE(menu.At(buy)->GetComponent<platform::Button>()->dimmed);
    // The dimmed button still counts among the pressable ones, so the index is the same as before
    // the grant.
    menu.Click("BuyPlane", MoneyButton(card));
    menu.Frame();
    EXPECT_FALSE(menu.Shown(kMoneyWindow));
    EXPECT_EQ(menu.Text(Fixed(card) + "/Price"), ShopPlane::kOwnedText);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 100000.0f);
}

TEST_F(ShopTest, ClosingTheShopClosesEveryWindowLeftOpenInIt) {
    OpenShop();
    // Each window is modal, so the cards are asked directly to open the next one above it.
    menu.At(Fixed(FirstFixed(ShopCurrency::Money)))->GetComponent<ShopPlane>()->BuyPlane();
    menu.At(Fixed(FirstFixed(ShopCurrency::Coupons)))->GetComponent<ShopPlane>()->BuyPlaneByCoupons();
    menu.At("Canvas/ShopPanel/Window/Hangars/Hangar[1]")->GetComponent<Container>()->CreateChancesPanel();
    menu.At("Canvas/ShopPanel/Window/Hangars/Hangar[2]")->GetComponent<Container>()->CreateAcceptContainerBuyingBg();
    menu.Frame();
    // Called directly because the open modal windows cover the shop's own close button.
    menu.menu().OnShopEscapeButtonClick();
    menu.Frame();
    for (const char* window : {kMoneyWindow, kCouponWindow, "Canvas/ShopPanel/ChancesPanel",
                               "Canvas/ShopPanel/AcceptCaseBuyingWindow"}) {
        SCOPED_TRACE(window);
        // activeSelf reads the window's own flag. With its parent panel closed, a window left open
        // would be out of sight too, so visibility alone would prove nothing.
        EXPECT_FALSE(menu.At(window)->activeSelf());
    }
    // Opening the shop again must show the bare panel: a window whose flag had stayed on would
    // reappear with it.
    menu.Click("OnShopButtonCLick");
    for (const char* window : {kMoneyWindow, kCouponWindow, "Canvas/ShopPanel/ChancesPanel",
                               "Canvas/ShopPanel/AcceptCaseBuyingWindow"}) {
        EXPECT_FALSE(menu.Shown(window)) << window;
    }
    EXPECT_TRUE(menu.Shown("Canvas/ShopPanel"));
}

}  // namespace
}  // namespace propwash::test
