// Openings in the real menu scene with a logged-in stand-in backend: balances, grants and
// compensation, the first-opening bonus, statistics, task progress, the record sent and the reveal.

#include <gtest/gtest.h>

#include "game/hangars/ContainerLoot.h"
#include "game/rules/FormatNumsHelper.h"
#include "tests/game/menu/MenuTestSupport.h"

namespace propwash::test {
namespace {

// Opens containers through ScrollContainer in the real menu and reads the outcome from the saved
// preferences: money, winnings, planes, coupons, statistics and task progress. Payouts are rolled,
// so most balances are worked out from the recorded winnings instead of fixed sums. The fixture's
// constructor writes the starting save, a test adjusts it, and Open then starts the menu on it.
// Task slots are the exception and are written after Open, because the menu's start draws them
// anew.
const std::vector<float> kTiers{5000.0f, 3000.0f, 1500.0f, 500.0f};
const std::vector<float> kCouponTiers{10001.0f, 5000.0f, 2000.0f, 500.0f};
// Passed where a money opening passes its fixed reward, this list makes ScrollContainer pay one of
// these coupon amounts instead of coins.
const std::vector<int> kCouponRewards{2, 4, 8};
// The hangar id also picks the entry in indexed keys such as TotalOpens.
constexpr int kPaidHangar = 1;
constexpr int kWinterHangar = 4;

class ContainerLootTest : public ::testing::Test {
protected:
    // Runs once the menu member is built but before Open starts the scene, so the start reads
    // these values. The bonus is marked as used, because otherwise the first rolled opening would
    // take the bonus table and drop extra planes.
    ContainerLootTest() {
        MenuScene::SkipChangelog();
        PlayerPrefsSafe::SetFloat(keys::Money, 100000.0f);
        PlayerPrefsSafe::SetString(keys::DorvelQuillamet, std::string(ContainerLoot::kBonusUsed));
    }

    // The backend has to be added before the menu opens. Preferences the start should see must be
    // written before this call.
    ContainerLoot& Open(bool logged = true) {
        backend = &menu.AddBackend(logged);
        menu.OpenAndSettle();
        return loot();
    }
    ContainerLoot& loot() { return menu.OnManager<ContainerLoot>(); }
    // Every list holds only `id`: each plane that drops is that plane.
    void OnlyPlane(int id) {
        loot().commonPlanes = {id};
        loot().rarePlanes = {id};
        loot().veryRarePlanes = {id};
        loot().legendaryPlanes = {id};
    }
    void OpenMoney(int price, int planes, bool free = false, int id = kPaidHangar, float fixed = 0.0f,
                   float planeChance = 1000.0f) {
        // `planes` is the number of planes asked for: 2 gives two entries in DroppedPlanes. A
        // `fixed` sum above 0 is paid as it is, while 0 leaves the coins to the roll.
        loot().ScrollContainer(price, planeChance, kTiers, free, planes, id, fixed);
    }
    static float Money() { return PlayerPrefsSafe::GetFloat(keys::Money); }
    // A running total over all openings that includes compensation, so a later opening's share is
    // the difference between two readings.
    static float Won() { return PlayerPrefsSafe::GetFloat(keys::ContainerTotalMoney); }

    MenuScene menu;
    FakeMenuBackend* backend = nullptr;
};

TEST_F(ContainerLootTest, APayoutAndTheMenusMoneyActionsAfterItAllCount) {
    Open();
    OpenMoney(3000, 0);
    // If the roll pays 700, for example, this is 100000 - 3000 + 700 = 97700. The steps below then
    // give 98100, 98000 and, after the purchase, 97000.
    const float afterOpening = 100000.0f - 3000.0f + Won();
    ASSERT_FLOAT_EQ(Money(), afterOpening);

    Menu& m = menu.menu();
    m.GetRewardForTasks(400.0f);
    EXPECT_FLOAT_EQ(Money(), afterOpening + 400.0f);
    EXPECT_EQ(m.SendMoneyToReloadTasks(100.0f), 1);
    EXPECT_FLOAT_EQ(Money(), afterOpening + 300.0f);
    // A menu that held on to its own older balance would write it back with this save and undo the
    // payout.
    menu.Click("OnSettingsButtonCLick");  // opening a panel saves the menu's state
    EXPECT_FLOAT_EQ(Money(), afterOpening + 300.0f);
    // Looks for the first plane not yet owned, so the purchase does not depend on which planes a
    // new save starts with.
    int notOwned = 1;
    while (m.CheckPlane(notOwned) == 1) ++notOwned;
    EXPECT_EQ(m.Buyplane(1000.0f, notOwned), Menu::kBought);
    EXPECT_FLOAT_EQ(Money(), afterOpening - 700.0f);

    // And the other way round: a second opening after the menu's purchase charges what is left.
    const float wonBefore = Won();
    OpenMoney(3000, 0);
    // Won() already holds the first payout, so only its growth belongs to this opening.
    EXPECT_FLOAT_EQ(Money(), afterOpening - 700.0f - 3000.0f + (Won() - wonBefore));
    EXPECT_EQ(menu.Text("Canvas/TopBar/MoneyText"), FormatNumsHelper::FormatNum(Money()));
}

TEST_F(ContainerLootTest, APaidOpeningChargesThePricePaysTheRollAndSendsTheRecord) {
    Open();
    OpenMoney(3000, 0);
    const float coins = Won();
    // The bounds are 500 and 900 coins, so the balance must end between 97500 and 97900.
    EXPECT_GE(coins, 2.0f * 250.0f);  // price 3000: twice the tiers
    EXPECT_LE(coins, 2.0f * 450.0f);
    EXPECT_FLOAT_EQ(Money(), 100000.0f - 3000.0f + coins);
    EXPECT_EQ(backend->sent.back(), "Data");
    EXPECT_GE(backend->dateChecks, 1);
    EXPECT_FLOAT_EQ(StoredFloat(keys::TotalOpens, kPaidHangar), 1.0f);
    EXPECT_FLOAT_EQ(StoredFloat(keys::PurcharedHangars, kPaidHangar), 1.0f);
    // A paid opening counts as purchased only; the received counter belongs to free ones.
    EXPECT_FLOAT_EQ(StoredFloat(keys::ReciewedHangars, kPaidHangar), 0.0f);
    EXPECT_FLOAT_EQ(StoredFloat(keys::MoneyFromHangar, kPaidHangar), coins);
}

TEST_F(ContainerLootTest, RefusedOpeningsChangeNothingButStillAskForTheDate) {
    struct Case {
        const char* what;
        bool logged;
        float money;
        int price;
        bool free;
    };
    // Each case leaves one reason to refuse: the first is free at price 0, so only the missing
    // login can stop it, and the second is logged in but one coin short.
    for (const Case& c : {Case{"not logged in", false, 100000.0f, 0, true},
                          Case{"price 2000 above 1999 coins", true, 1999.0f, 2000, false}}) {
        SCOPED_TRACE(c.what);
        MenuScene scene;
        MenuScene::SkipChangelog();
        PlayerPrefsSafe::SetFloat(keys::Money, c.money);
        FakeMenuBackend& fake = scene.AddBackend(c.logged);
        scene.OpenAndSettle();
        // The menu's start may already have sent something, so the count is compared with this
        // value and not with 0.
        const std::size_t sent = fake.sent.size();
        scene.OnManager<ContainerLoot>().ScrollContainer(c.price, 1000.0f, kTiers, c.free, 0, kPaidHangar, 0.0f);
        EXPECT_FLOAT_EQ(Money(), c.money);
        EXPECT_FLOAT_EQ(Won(), 0.0f);
        EXPECT_FLOAT_EQ(StoredFloat(keys::TotalOpens, kPaidHangar), 0.0f);
        EXPECT_EQ(fake.sent.size(), sent);
        EXPECT_EQ(fake.dateChecks, 1);
        EXPECT_FALSE(scene.OnManager<ContainerLoot>().isScrolling);
    }
}

TEST_F(ContainerLootTest, AFreeOpeningBelowThePriceCostsNothingAndCountsAsReceived) {
    // Replaces the constructor's 100000 before the menu starts. With 10 coins against a price of
    // 10000, the opening succeeds only if the free flag skips both the price check and the charge.
    PlayerPrefsSafe::SetFloat(keys::Money, 10.0f);
    Open();
    OpenMoney(10000, 0, true);
    EXPECT_FLOAT_EQ(Money(), 10.0f + Won());
    EXPECT_FLOAT_EQ(StoredFloat(keys::ReciewedHangars, kPaidHangar), 1.0f);
    EXPECT_FLOAT_EQ(StoredFloat(keys::PurcharedHangars, kPaidHangar), 0.0f);
}

TEST_F(ContainerLootTest, ANewPlaneIsGrantedAndSelectedAndTheSameDropAgainIsCompensatedOnce) {
    Open();
    OnlyPlane(5);
    ASSERT_EQ(menu.menu().CheckPlane(5), 0);
    // Two planes at no price: the first drop grants plane 5 and the second finds it already owned,
    // so one opening covers both outcomes.
    OpenMoney(0, 2);
    EXPECT_EQ(loot().DroppedPlanes(), (std::vector<int>{5, 5}));
    EXPECT_EQ(menu.menu().CheckPlane(5), 1);
    EXPECT_TRUE(StoredOwned(5));
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::IdPlayerPlane), 5);
    // Plane 5 stands in every list here: the legendary value, once.
    EXPECT_FLOAT_EQ(StoredFloat(keys::CompensationsFromHangar, kPaidHangar), 200000.0f);
    // Both drops count as planes, including the one turned into coins.
    EXPECT_FLOAT_EQ(StoredFloat(keys::PlanesFromHangar, kPaidHangar), 2.0f);
    const float coins = StoredFloat(keys::MoneyFromHangar, kPaidHangar);
    EXPECT_FLOAT_EQ(Money(), 100000.0f + coins + 200000.0f);
    // The total includes the compensation, while MoneyFromHangar holds the rolled coins alone.
    EXPECT_FLOAT_EQ(Won(), coins + 200000.0f);
}

TEST_F(ContainerLootTest, AnOwnedPlaneIsCompensatedAndLeavesTheSelectionAlone) {
    // Owned before the menu starts, so the very first drop is a duplicate.
    Own(6);
    Open();
    OnlyPlane(6);
    // The plane stands in the common and rare lists only. It pays 50000, the same as the winter
    // test gets from the rare list alone, so the higher of the two lists sets the value.
    loot().commonPlanes = {6};
    loot().rarePlanes = {6};
    loot().veryRarePlanes = {};
    loot().legendaryPlanes = {};
    OpenMoney(0, 1);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::IdPlayerPlane), 0);
    EXPECT_FLOAT_EQ(StoredFloat(keys::CompensationsFromHangar, kPaidHangar), 50000.0f);
}

TEST_F(ContainerLootTest, AWinterPlaneThroughAnotherListIsCompensatedAtThatListsValue) {
    const PlaneCatalogue& planes = MenuScene::Catalogue();
    int winter = -1;
    for (const PlaneSpec& plane : planes.Planes()) {
        // Takes a plane from the shipped catalogue that is winter by rarity but also stands in
        // another list, so no id is fixed here.
        if (plane.rarity == "winter" && plane.rarityLists.size() > 1) winter = plane.id;
    }
    ASSERT_GE(winter, 0) << "the shipped planes have a winter plane in a second list";
    Own(winter);
    Open();
    // The plane's own rarity stays winter, yet the drop below comes through the rare list and must
    // be paid at that list's value.
    ASSERT_EQ(loot().CheckRarity(winter), ContainerLoot::kWinter);
    loot().commonPlanes = {};
    loot().rarePlanes = {winter};
    loot().veryRarePlanes = {};
    loot().legendaryPlanes = {};
    OpenMoney(0, 1);
    EXPECT_EQ(loot().DroppedPlanes(), (std::vector<int>{winter}));
    EXPECT_FLOAT_EQ(StoredFloat(keys::CompensationsFromHangar, kPaidHangar), 50000.0f);
}

TEST_F(ContainerLootTest, TheFirstRolledOpeningUsesTheBonusAndAFixedRewardKeepsItForLater) {
    PlayerPrefsSafe::SetString(keys::DorvelQuillamet, "yes");  // as a cleared save leaves it
    Open();
    OnlyPlane(5);
    // A fixed reward rolls nothing, so it must not use up the waiting bonus.
    OpenMoney(0, 0, false, kWinterHangar, 5000.0f, 0.0f);
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::DorvelQuillamet), "yes");
    EXPECT_FLOAT_EQ(Won(), 5000.0f);
    EXPECT_TRUE(loot().DroppedPlanes().empty());

    // A plane chance of 0 drops nothing unless the bonus table replaces it.
    OpenMoney(0, 0, false, kPaidHangar, 0.0f, 0.0f);
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::DorvelQuillamet), ContainerLoot::kBonusUsed);
    EXPECT_EQ(loot().DroppedPlanes().size(), 3u);
    // The same call as before now drops nothing, which shows that the three planes came from the
    // bonus and that it works once.
    OpenMoney(0, 0, false, kPaidHangar, 0.0f, 0.0f);
    EXPECT_TRUE(loot().DroppedPlanes().empty());
}

TEST_F(ContainerLootTest, ACouponOpeningPaysCouponsAndLeavesHangarStatisticsAlone) {
    // Starts above zero, so the test also sees that coupons are added to the old count and do not
    // replace it.
    PlayerPrefsSafe::SetInt(keys::TrialCoupons, 3);
    Open();
    loot().ScrollContainer(8000, 0.0f, kCouponTiers, false, 0, 3, kCouponRewards);
    const int coupons = PlayerPrefsSafe::GetInt(keys::TrialCoupons) - 3;
    EXPECT_TRUE(coupons == 2 || coupons == 4 || coupons == 8) << coupons;
    EXPECT_FLOAT_EQ(Money(), 100000.0f - 8000.0f);
    EXPECT_FLOAT_EQ(Won(), 0.0f);
    // Asks for the keys themselves: a counter written as 0 would fail too.
    for (int id = 0; id < 6; ++id) EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::TotalOpens[id]));
}

TEST_F(ContainerLootTest, TheWinterHangarRecordsNoStatistics) {
    Open();
    OpenMoney(0, 0, false, kWinterHangar, 5000.0f, 0.0f);
    EXPECT_FLOAT_EQ(Won(), 5000.0f);
    for (const auto* key : {&keys::TotalOpens, &keys::PurcharedHangars, &keys::MoneyFromHangar}) {
        EXPECT_FALSE(PlayerPrefsSafe::HasKey((*key)[kWinterHangar])) << key->Literal();
    }
}

TEST_F(ContainerLootTest, OpeningsAdvanceTheHangarTasksOfEverySlot) {
    struct Slot {
        IndexedKey<ProtectedInt> kind;
        IndexedKey<ProtectedFloat> progress;
        int slot;
        int taskKind;
    };
    // Each row puts a task kind into one slot. In the week's rows, kind 11 follows the coins won
    // and kind 5 the number of openings.
    const Slot slots[] = {
        {keys::DayTaskId, keys::CompletedDayTask, 0, 5},     // openings
        {keys::DayTaskId, keys::CompletedDayTask, 1, 2},     // coins from hangars
        {keys::DayTaskId, keys::CompletedDayTask, 2, -4},    // free hangars
        {keys::WeekTaskId, keys::CompletedWeekTask, 3, 10},  // coins spent on hangars
        {keys::WeekTaskId, keys::CompletedWeekTask, 0, 11},
        {keys::WeekTaskId, keys::CompletedWeekTask, 1, 5},
    };
    Open();
    // After the menu's start, which draws the day's and week's tasks.
    for (const Slot& s : slots) {
        PlayerPrefsSafe::SetInt(s.kind[s.slot], s.taskKind);
        PlayerPrefsSafe::SetFloat(s.progress[s.slot], 0.0f);
    }
    OpenMoney(3000, 0);  // paid: price 3000
    const float coins = Won();
    // Adds to openings, coins won and free hangars, but not to coins spent, which must stay at
    // 3000.
    OpenMoney(0, 0, true);  // free, price 0
    const float all = Won();
    EXPECT_FLOAT_EQ(StoredFloat(keys::CompletedDayTask, 0), 2.0f);
    EXPECT_FLOAT_EQ(StoredFloat(keys::CompletedDayTask, 1), all);
    EXPECT_FLOAT_EQ(StoredFloat(keys::CompletedDayTask, 2), 1.0f);
    EXPECT_FLOAT_EQ(StoredFloat(keys::CompletedWeekTask, 3), 3000.0f);
    EXPECT_FLOAT_EQ(StoredFloat(keys::CompletedWeekTask, 0), all);
    EXPECT_FLOAT_EQ(StoredFloat(keys::CompletedWeekTask, 1), 2.0f);
    // Makes sure the second opening paid something; otherwise progress that missed it would look
    // the same.
    EXPECT_GT(all, coins);
}

TEST_F(ContainerLootTest, TheRevealIgnoresCloseUntilItEndsOrIsSkipped) {
    Open();
    OnlyPlane(5);
    OpenMoney(0, 1);
    EXPECT_TRUE(loot().isScrolling);
    // While the reveal runs, closing must do nothing; the flag checked next stays set.
    loot().CloseResultsPanel();
    EXPECT_TRUE(loot().isScrolling);
    menu.Run(5.9);
    EXPECT_TRUE(loot().isScrolling) << "6 s with a plane";
    // 5.9 s and 0.2 s bracket the 6 s end from both sides.
    menu.Run(0.2);
    EXPECT_FALSE(loot().isScrolling);

    OpenMoney(0, 0, false, kPaidHangar, 0.0f, 0.0f);  // no plane: 4.5 s
    menu.Run(4.4);
    EXPECT_TRUE(loot().isScrolling);
    // Skips at 4.4 s, just before the reveal would have ended by itself at 4.5 s.
    loot().ShowResults();
    EXPECT_FALSE(loot().isScrolling);
    loot().CloseResultsPanel();
}

}  // namespace
}  // namespace propwash::test
