// The wallet over the protected store: purchases by money and ownership, grants, and the balance
// rules that keep a broken or overflowing sum out of the store.

#include "game/save/Wallet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "tests/support/StorageTestSupport.h"

namespace propwash {
namespace {

using testing::ScopedStore;

// Googletest builds this fixture anew for each test, so no balance or purchase carries over from
// one to the next.
class WalletTest : public ::testing::Test {
protected:
    // Plane 0 is owned from the start; planes 1 to 3 are not.
    Wallet wallet{{true, false, false, false}};
    ScopedStore store;
};

TEST_F(WalletTest, APurchaseChecksTheMoneyFirstThenTheOwnership) {
    struct Case {
        const char* name;
        float money;
        float cost;
        int id;
        bool alreadyOwned;
        Wallet::Purchase result;
        float moneyAfter;
    };
    // The price is compared before ownership: with 100 against 300 an owned plane answers
    // NotEnoughMoney, not AlreadyOwned. An id past the last plane, here 4 where 0 to 3 exist,
    // answers AlreadyOwned and costs nothing.
    const Case cases[] = {
        {"enough", 500.0f, 300.0f, 2, false, Wallet::Purchase::Bought, 200.0f},
        {"exactly enough", 300.0f, 300.0f, 2, false, Wallet::Purchase::Bought, 0.0f},
        {"one short", 299.0f, 300.0f, 2, false, Wallet::Purchase::NotEnoughMoney, 299.0f},
        {"already owned", 500.0f, 300.0f, 2, true, Wallet::Purchase::AlreadyOwned, 500.0f},
        {"owned but short", 100.0f, 300.0f, 2, true, Wallet::Purchase::NotEnoughMoney, 100.0f},
        {"owned from the start", 500.0f, 300.0f, 0, false, Wallet::Purchase::AlreadyOwned, 500.0f},
        {"unknown plane", 500.0f, 300.0f, 4, false, Wallet::Purchase::AlreadyOwned, 500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs its own store. Without it the plane 2 bought in the first row would still
        // be owned in the second, which expects Bought.
        ScopedStore fresh;
        PlayerPrefsSafe::SetFloat(keys::Money, c.money);
        if (c.alreadyOwned) PlayerPrefsSafe::SetBool(keys::IsPlaneBuyed[c.id], true);
        EXPECT_EQ(wallet.Buy(c.cost, c.id), c.result);
        EXPECT_FLOAT_EQ(Wallet::Money(), c.moneyAfter);
        // The range test is needed because the unknown id 4 answers AlreadyOwned yet must not
        // count as owned.
        EXPECT_EQ(wallet.Owns(c.id), c.id < wallet.PlaneCount() && (c.result == Wallet::Purchase::Bought ||
                                                                     c.alreadyOwned || c.id == 0));
    }
}

TEST_F(WalletTest, TheResultsKeepTheNumbersTheShopAnswersWith) {
    EXPECT_EQ(static_cast<int>(Wallet::Purchase::Bought), 1);
    EXPECT_EQ(static_cast<int>(Wallet::Purchase::AlreadyOwned), 0);
    // NotEnoughMoney is 3 and not 2, so letting the enumerators number themselves would fail here.
    EXPECT_EQ(static_cast<int>(Wallet::Purchase::NotEnoughMoney), 3);
}

TEST_F(WalletTest, OwnershipComesFromTheStoreOverTheBuiltInOne) {
    // A stored false beats the built-in true of plane 0, so a stored false is not the same as no
    // stored value.
    PlayerPrefsSafe::SetBool(keys::IsPlaneBuyed[0], false);
    PlayerPrefsSafe::SetBool(keys::IsPlaneBuyed[3], true);
    EXPECT_EQ(wallet.Ownership(), (std::vector<bool>{false, false, false, true}));
    EXPECT_FALSE(wallet.Owns(-1));
    EXPECT_FALSE(wallet.Owns(4));

    // Grant answers whether the plane was newly given; a repeat or an unknown id gets false and
    // leaves the list as it was.
    EXPECT_TRUE(wallet.Grant(1));
    EXPECT_FALSE(wallet.Grant(1)) << "already owned";
    EXPECT_FALSE(wallet.Grant(4)) << "unknown";
    EXPECT_EQ(wallet.Ownership(), (std::vector<bool>{false, true, false, true}));

    // Another wallet over the same store (a later scene's) sees the grant at once.
    EXPECT_TRUE(Wallet({false, false, false, false}).Owns(1));
}

TEST_F(WalletTest, StoringTheOwnershipWritesEveryPlane) {
    PlayerPrefsSafe::SetBool(keys::IsPlaneBuyed[2], true);
    wallet.StoreOwnership();
    // Looking for the raw entry shows that planes 1 and 3 are written too, although their value is
    // false.
    for (int id = 0; id < wallet.PlaneCount(); ++id) {
        EXPECT_TRUE(store.Store().GetString(keys::IsPlaneBuyed[id].Name()).has_value()) << id;
    }
    // With nothing built in, plane 0 can only be owned here because StoreOwnership saved it.
    EXPECT_EQ(Wallet({false, false, false, false}).Ownership(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(WalletTest, SpendingTakesThePriceOnlyWhenTheMoneyCoversIt) {
    PlayerPrefsSafe::SetFloat(keys::Money, 500.0f);
    EXPECT_FALSE(Wallet::Spend(501.0f));
    EXPECT_FLOAT_EQ(Wallet::Money(), 500.0f);
    EXPECT_TRUE(Wallet::Spend(500.0f));
    EXPECT_FLOAT_EQ(Wallet::Money(), 0.0f);
}

TEST_F(WalletTest, EachWriterAddsToWhatTheStoreHoldsNow) {
    PlayerPrefsSafe::SetFloat(keys::Money, 100.0f);
    // A payout written by another writer between two of this one's is kept.
    EXPECT_FLOAT_EQ(Wallet::Add(50.0f), 150.0f);
    // This goes around Wallet: 150 plus 1000 makes 1150, and Add(-20) then gives 1130. A balance
    // remembered from the last Add would give 130 and lose the payout.
    PlayerPrefsSafe::SetFloat(keys::Money, PlayerPrefsSafe::GetFloat(keys::Money) + 1000.0f);
    EXPECT_FLOAT_EQ(Wallet::Add(-20.0f), 1130.0f);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 1130.0f);
}

TEST_F(WalletTest, ABrokenOrOverflowingSumNeverReachesTheStore) {
    constexpr float kLargest = std::numeric_limits<float>::max();
    PlayerPrefsSafe::SetFloat(keys::Money, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(Wallet::Add(10.0f), 10.0f) << "a stored balance that is not a number counts as 0";
    PlayerPrefsSafe::SetFloat(keys::Money, kLargest);
    // Twice the largest float is infinity, so the sum is held at the largest finite value instead.
    EXPECT_EQ(Wallet::Add(kLargest), kLargest);
    EXPECT_EQ(Wallet::Money(), kLargest);
    EXPECT_EQ(Wallet::Add(std::numeric_limits<float>::quiet_NaN()), kLargest);
    EXPECT_EQ(Wallet::Money(), kLargest);
}

}  // namespace
}  // namespace propwash
