// The pure rules of an opening: coin and coupon tiers, the plane count, the rarity draw, the
// compensation and a whole opening's roll, on scripted dice.

#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "game/hangars/LootRolls.h"

namespace propwash::test {
namespace {

// Dice that answer from a script: Range pops the next whole number (which must lie in the range
// asked for), Between pops a fraction of the way from the low bound to the high one.
class ScriptedDice : public LootDice {
public:
    // The two queues are separate, so a script fixes the order within whole rolls and within
    // fractions, but not how the two kinds interleave.
    std::deque<int> whole;
    std::deque<float> fractions;
    std::vector<std::pair<int, int>> ranges;  // every Range asked for

    int Range(int min, int maxExclusive) override {
        // Recorded before any check, so a test can inspect the bounds even when the script is
        // empty or its value lies outside them.
        ranges.emplace_back(min, maxExclusive);
        EXPECT_FALSE(whole.empty()) << "the dice script ran out";
        // The failure is already reported. Returning the low bound avoids reading the front of an
        // empty deque and lets the code under test carry on.
        if (whole.empty()) return min;
        const int value = whole.front();
        whole.pop_front();
        EXPECT_GE(value, min);
        EXPECT_LT(value, maxExclusive);
        return value;
    }
    float Between(float min, float maxInclusive) override {
        // Unlike Range, an empty script is no failure here: it gives the low bound, so tests that
        // don't care about the amount can leave fractions out.
        const float t = fractions.empty() ? 0.0f : fractions.front();
        if (!fractions.empty()) fractions.pop_front();
        return min + (maxInclusive - min) * t;
    }
};

// Thresholds run from high to low and the position is the tier number, so 5000 belongs to tier 0
// and 500 to tier 3.
const std::vector<float> kTiers{5000.0f, 3000.0f, 1500.0f, 500.0f};

TEST(LootTierTest, TheFirstThresholdNotAboveTheRollPicksTheTierAndTheLastCatchesTheRest) {
    struct Case {
        int roll;
        int tier;
    };
    // The cases sit on both sides of each threshold: 3000 is still tier 1 while 2999 drops to tier
    // 2. A roll of 1 reaches no threshold, yet it lands in the last tier.
    for (const Case c : {Case{10000, 0}, Case{5000, 0}, Case{4999, 1}, Case{3000, 1}, Case{2999, 2}, Case{1500, 2},
                         Case{1499, 3}, Case{500, 3}, Case{1, 3}}) {
        EXPECT_EQ(LootRolls::Tier(c.roll, kTiers), c.tier) << "roll " << c.roll;
    }
}

TEST(LootMoneyScrollTest, TiersPayFromTheirRangeScaledByEveryWholeTwoThousandOfThePrice) {
    struct Case {
        int price;
        int roll;
        float fraction;
        int coins;
    };
    // Tier t pays from 250 + 50t to 300 + 50t, multiplied by one plus the whole number of 2000s in
    // the price. A price of 5000 holds two, so tier 0 pays 3 * 250 = 750 up to 3 * 300 = 900,
    // while 1999 holds none and leaves 250 to 300. Roll 4999 is tier 1, and halfway from 300 to
    // 350 is 325.
    const Case cases[] = {
        {0, 5000, 0.0f, 250},     {0, 5000, 1.0f, 300},    {1999, 5000, 0.0f, 250}, {1999, 5000, 1.0f, 300},
        {2000, 5000, 0.0f, 500},  {2000, 5000, 1.0f, 600}, {5000, 5000, 0.0f, 750}, {5000, 5000, 1.0f, 900},
        {0, 1, 0.0f, 400},        {0, 1, 1.0f, 450},       {0, 4999, 0.5f, 325},
    };
    for (const Case& c : cases) {
        ScriptedDice dice;
        dice.fractions = {c.fraction};
        EXPECT_EQ(LootRolls::MoneyScroll(c.roll, kTiers, c.price, dice), c.coins)
            << "price " << c.price << " roll " << c.roll;
    }
}

TEST(LootCouponsScrollTest, EachTierPaysTheRewardBeforeItAndTierZeroPaysTheFirstInsteadOfReadingBeforeIt) {
    // There is one more threshold than there are rewards. A roll of 10000 stays below 10001, so
    // tier 0 is out of reach and tier n pays rewards[n - 1].
    const std::vector<float> thresholds{10001.0f, 5000.0f, 2000.0f, 500.0f};
    const std::vector<int> rewards{2, 4, 8};
    EXPECT_EQ(LootRolls::CouponsScroll(10000, thresholds, rewards), 2);  // tier 1
    EXPECT_EQ(LootRolls::CouponsScroll(4999, thresholds, rewards), 4);   // tier 2
    EXPECT_EQ(LootRolls::CouponsScroll(1, thresholds, rewards), 8);      // tier 3
    // Thresholds whose first entry a roll can reach: tier 0 pays the first reward.
    EXPECT_EQ(LootRolls::CouponsScroll(9000, kTiers, rewards), 2);
    // More tiers than rewards: the last reward, never a read past the end; no rewards pay nothing.
    const std::vector<float> many{5000.0f, 4000.0f, 3000.0f, 2000.0f, 1000.0f, 1.0f};
    // Roll 1 lands in tier 5, whose reward would be at index 4. The list ends at index 2, so the 8
    // there is paid.
    EXPECT_EQ(LootRolls::CouponsScroll(1, many, rewards), 8);
    EXPECT_EQ(LootRolls::CouponsScroll(1, many, {}), 0);
}

TEST(LootPlaneCountTest, EachFreshRollBelowTheFirstChanceAddsAPlaneUpToThree) {
    struct Case {
        float chance;
        std::deque<int> rolls;
        int planes;
    };
    // Counting stops at the first miss or at the third plane. With chance 250, a roll of 249 adds
    // a plane and 251 ends the count at 1. With three rolls of 5, the cap ends it without a fourth
    // roll.
    const Case cases[] = {
        {10000.0f, {5, 5, 5}, 3},
        {10000.0f, {10000}, 0},  // the bonus table's one miss: a roll of exactly 10000
        {10000.0f, {1, 10000}, 1},
        {10000.0f, {1, 9999, 10000}, 2},
        {250.0f, {250}, 0},  // strictly below
        {250.0f, {249, 251}, 1},
        {0.0f, {1}, 0},
    };
    for (const Case& c : cases) {
        ScriptedDice dice;
        dice.whole = c.rolls;
        const PlaneChanceTable table = LootRolls::ChanceTable(c.chance);
        // Each new roll is compared with the table's first chance; the halved entries after it
        // play no part in the count.
        EXPECT_EQ(LootRolls::PlanesScroll(table, 0, dice), c.planes) << "chance " << c.chance;
        EXPECT_TRUE(dice.whole.empty()) << "every roll of the script is used, and no more";
    }
    ScriptedDice none;
    // A count of 2 handed in comes back unchanged and no die is rolled, whereas the last case
    // above, starting from 0 with the same zero chance, does use one roll.
    EXPECT_EQ(LootRolls::PlanesScroll(LootRolls::ChanceTable(0.0f), 2, none), 2);
    EXPECT_TRUE(none.ranges.empty());
}

TEST(LootDrawTest, TheListFollowsTheStrictLegendaryAndNonStrictOtherComparisons) {
    // Each entry is half the one before it.
    const PlaneChanceTable table = LootRolls::ChanceTable(1000.0f);  // 1000, 500, 250, 125
    EXPECT_EQ(table, (PlaneChanceTable{1000.0f, 500.0f, 250.0f, 125.0f}));
    struct Case {
        float c;
        int list;
    };
    // Legendary needs c strictly below its chance, so 124 gives list 3 and 125 already list 2. The
    // other bounds include their own value: 250 is still list 2 and 500 still list 1, and anything
    // higher is common, list 0.
    for (const Case x : {Case{0, 3}, Case{124, 3}, Case{125, 2}, Case{250, 2}, Case{251, 1}, Case{500, 1}, Case{501, 0},
                         Case{999, 0}}) {
        EXPECT_EQ(LootRolls::ListFor(table, x.c), x.list) << "c " << x.c;
    }
    // The same comparisons on the bonus table put the borders at 5, 1000 and 3000: 4 is legendary,
    // 5 and 1000 are very rare, 1001 and 3000 are rare, and 3001 is common.
    for (const Case x : {Case{0, 3}, Case{4, 3}, Case{5, 2}, Case{1000, 2}, Case{1001, 1}, Case{3000, 1},
                         Case{3001, 0}, Case{9999, 0}}) {
        EXPECT_EQ(LootRolls::ListFor(LootRolls::kBonusTable, x.c), x.list) << "bonus c " << x.c;
    }
}

TEST(LootDrawTest, TheDrawRangeIsTheFirstChanceRoundedHalfToEvenAndAnEmptyListGivesNoPlane) {
    const std::vector<std::int32_t> planes{7, 8};
    // All four lists hold the same planes, so the drawn id depends on the index roll alone and not
    // on which rarity c selects.
    const LootLists lists{planes, planes, planes, planes};
    struct Case {
        float chance;
        int range;
    };
    // An exact half goes to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. Other
    // fractions go to the nearest whole number.
    for (const Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{1000.4f, 1000}, Case{1000.6f, 1001}}) {
        ScriptedDice dice;
        dice.whole = {c.range - 1, 1};  // the highest c, then the list's second plane
        const DrawnPlane drawn = LootRolls::PlaneScroll(LootRolls::ChanceTable(c.chance), lists, dice);
        // Stops the test before ranges[0] is read from an empty vector.
        ASSERT_FALSE(dice.ranges.empty());
        EXPECT_EQ(dice.ranges[0], std::make_pair(0, c.range)) << "chance " << c.chance;
        EXPECT_EQ(drawn.id, 8);
    }
    ScriptedDice dice;
    dice.whole = {0};  // legendary, an empty list
    // The single scripted roll is c. An index roll into the empty list would find the script used
    // up and fail the test, so id 0 has to come back without one.
    EXPECT_EQ(LootRolls::PlaneScroll(LootRolls::ChanceTable(1000.0f), LootLists{planes, {}, {}, {}}, dice).id, 0);
}

TEST(LootDrawTest, ASlotRedrawsPastEmptyListsAndPlaneZeroUntilAPlaneComesOut) {
    const std::vector<std::int32_t> legendary{0};  // a plane id 0 counts as no plane
    const std::vector<std::int32_t> common{9};
    const LootLists lists{common, {}, {}, legendary};
    const PlaneChanceTable table = LootRolls::ChanceTable(1000.0f);
    ASSERT_TRUE(LootRolls::CanDrawPlane(table, lists));
    ScriptedDice dice;
    // With the table 1000, 500, 250, 125: c = 0 is legendary and index 0 gives id 0, which is
    // rejected. Then c = 300 is rare, whose empty list takes no index roll. Last, c = 600 is
    // common and index 0 gives plane 9.
    dice.whole = {0, 0, 300, 600, 0};  // legendary (id 0), rare (empty), common, its only plane
    // The third argument agrees with the CanDrawPlane result asserted above. Redrawing ends only
    // when a plane comes out, so true must mean that some reachable list holds one.
    const DrawnPlane drawn = LootRolls::FillSlot(table, lists, true, dice);
    EXPECT_EQ(drawn.id, 9);
    EXPECT_EQ(drawn.list, 0);
    EXPECT_TRUE(dice.whole.empty());
}

TEST(LootDrawTest, ASlotWhoseReachableListsHoldNoPlaneGivesNothingInsteadOfDrawingForEver) {
    const std::vector<std::int32_t> zero{0};
    const std::vector<std::int32_t> plane{4};
    struct Case {
        const char* what;
        LootLists lists;
        float chance;
        bool canDraw;
    };
    const Case cases[] = {
        {"every list empty", {{}, {}, {}, {}}, 1000.0f, false},
        {"only plane 0", {zero, zero, zero, zero}, 1000.0f, false},
        {"common reachable", {plane, {}, {}, {}}, 1000.0f, true},
        {"legendary is always reachable", {{}, {}, {}, plane}, 1000.0f, true},
        // A first chance of 2 (table 2, 1, 0.5, 0.25) draws c = 0, legendary, or c = 1, rare: no other list.
        {"rare reachable at c = 1", {{}, plane, {}, {}}, 2.0f, true},
        {"very rare needs a c from 0.25 to 0.5", {{}, {}, plane, {}}, 2.0f, false},
    };
    for (const Case& c : cases) {
        // Reachable means that some whole c below the rounded first chance selects the list, so a
        // filled list alone is not enough.
        EXPECT_EQ(LootRolls::CanDrawPlane(LootRolls::ChanceTable(c.chance), c.lists), c.canDraw) << c.what;
    }
    ScriptedDice dice;
    // With false the slot gives id 0 at once. The empty ranges below prove that no die was rolled,
    // so the redraw loop was never entered.
    EXPECT_EQ(LootRolls::FillSlot(LootRolls::ChanceTable(1000.0f), cases[0].lists, false, dice).id, 0);
    EXPECT_TRUE(dice.ranges.empty());
}

TEST(LootCompensationTest, TheLaterListWinsAndAWinterOnlyPlaneIsWorthNothing) {
    // Plane 2 is both common and rare, plane 6 both common and legendary, and plane 5 is in no
    // list.
    const std::vector<std::int32_t> common{1, 2, 6};
    const std::vector<std::int32_t> rare{2, 7};
    const std::vector<std::int32_t> veryRare{3};
    const std::vector<std::int32_t> legendary{4, 6};
    const LootLists lists{common, rare, veryRare, legendary};
    struct Case {
        int id;
        int value;
    };
    // The lists are worth 10000, 50000, 100000 and 200000 in order. Plane 2 takes the rare 50000
    // over the common 10000, and plane 6 takes the legendary 200000. Planes 5 and 0, found
    // nowhere, give 0.
    for (const Case c : {Case{1, 10000}, Case{2, 50000}, Case{3, 100000}, Case{4, 200000}, Case{6, 200000},
                         Case{7, 50000}, Case{5, 0}, Case{0, 0}}) {
        EXPECT_EQ(LootRolls::CompensationValue(c.id, lists), c.value) << "plane " << c.id;
    }
}

TEST(LootOpeningRollTest, TheBonusTableServesOnlyARolledMoneyOpening) {
    const std::vector<std::int32_t> planes{3};
    const LootLists lists{planes, planes, planes, planes};
    LootOffer money;
    money.chances = kTiers;
    money.planeChance = 0.0f;  // without the bonus no plane could drop
    ScriptedDice dice;
    // The rolls 1, 2 and 3 are all below the bonus table's 10000, which gives three planes. Each
    // pair of zeros then means c = 0, legendary, and index 0, plane 3.
    dice.whole = {5000, 1, 2, 3, 0, 0, 0, 0, 0, 0};  // coin roll; three count rolls; three draws of c and index
    const LootRoll bonus = LootRolls::RollOpening(money, true, lists, dice);
    EXPECT_TRUE(bonus.usedBonus);
    EXPECT_EQ(bonus.planes.size(), 3u);

    // A fixed reward needs no coin roll, so the script holds one number less. Its count roll of 1
    // is not below a chance of 0, so no plane drops, and the bonus stays unused although it was
    // offered.
    money.fixedReward = 5000.0f;
    ScriptedDice fixedDice;
    fixedDice.whole = {1};  // the count roll only
    const LootRoll fixed = LootRolls::RollOpening(money, true, lists, fixedDice);
    EXPECT_FALSE(fixed.usedBonus);
    EXPECT_EQ(fixed.coins, 5000);
    EXPECT_TRUE(fixed.planes.empty());

    LootOffer coupons;
    coupons.paysCoupons = true;
    coupons.chances = kTiers;
    const std::vector<int> rewards{2, 4, 8};
    coupons.couponsRewards = rewards;
    ScriptedDice couponDice;
    // The first 1 is the coupon roll: it falls in tier 3, which pays the third reward, 8. The
    // second is there for the plane count.
    couponDice.whole = {1, 1};
    const LootRoll paid = LootRolls::RollOpening(coupons, true, lists, couponDice);
    EXPECT_FALSE(paid.usedBonus);
    EXPECT_EQ(paid.coupons, 8);
    EXPECT_EQ(paid.coins, 0);
}

TEST(LootOpeningRollTest, AnOpeningWhoseListsAreEmptyStillPaysItsCoinsAndEnds) {
    LootOffer money;
    money.chances = kTiers;
    money.planeChance = 10000.0f;
    ScriptedDice dice;
    // Roll 5000 picks coin tier 0, and the three ones, all below 10000, count three planes. No
    // numbers follow for drawing them, so a draw from the empty lists would fail the test.
    dice.whole = {5000, 1, 1, 1};
    dice.fractions = {0.0f};
    const LootRoll roll = LootRolls::RollOpening(money, false, LootLists{}, dice);
    // Tier 0 at fraction 0 and a roll price without a whole 2000 pays the low bound, 250. The
    // three counted planes leave no entries behind.
    EXPECT_EQ(roll.coins, 250);
    EXPECT_TRUE(roll.planes.empty());
    EXPECT_TRUE(dice.whole.empty());
}

}  // namespace
}  // namespace propwash::test
