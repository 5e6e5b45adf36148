/*
 * Checks how tasks are drawn, first one slot at a time and then as sets of four kinds. Slots are
 * drawn many times from a seeded generator and held against tables of target ranges and reward
 * rates, one for days and one for weeks. Sets are checked through StoredKind, because a kind may
 * be stored under another number than the one drawn. The generator is shared state, so the tests
 * that rely on a spread of values seed it first.
 */
#include "game/progress/TaskCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "engine/Random.h"

namespace propwash {
namespace {

constexpr int kDraws = 400;

// What the catalogue promises for each drawn kind: the whole-number target range and the reward
// as a function of the target.
struct Expected {
    int kind;
    // Both ends are allowed results. The day row {5, 5, 5, 0, 1000} has a single target, 5, and
    // always pays 1000.
    int minTarget;
    int maxTarget;
    double rewardPerTarget;  // reward / target; 0 for a fixed reward
    double fixedReward;
};

void ExpectDrawsWithin(const std::vector<Expected>& table, bool isDay) {
    for (const Expected& e : table) {
        // Seeding by kind makes each row repeatable and independent of its place in the table.
        platform::Random::InitState(static_cast<std::uint32_t>(100 + e.kind));
        std::set<float> seen;
        for (int i = 0; i < kDraws; ++i) {
            const TaskCatalogue::Slot slot = TaskCatalogue::DrawSlot(e.kind, isDay);
            ASSERT_GE(slot.target, static_cast<float>(e.minTarget)) << "kind " << e.kind;
            ASSERT_LE(slot.target, static_cast<float>(e.maxTarget)) << "kind " << e.kind;
            ASSERT_EQ(slot.target, std::floor(slot.target)) << "kind " << e.kind;
            const double expectedReward = e.fixedReward > 0.0 ? e.fixedReward : slot.target * e.rewardPerTarget;
            // The tolerance is relative, since rewards are single-precision and the expectation is
            // double: a reward of 1000 may be off by 0.001.
            ASSERT_NEAR(slot.reward, expectedReward, expectedReward * 1e-6) << "kind " << e.kind;
            seen.insert(slot.target);
        }
        // Wide ranges are really drawn over, not stuck at one end.
        if (e.maxTarget - e.minTarget >= 10) {
            // The extremes must fall in the outer tenths of the range. For day kind 0, 70000 to
            // 100000, some draw must be below 73000 and another above 97000.
            EXPECT_GT(seen.size(), 10u) << "kind " << e.kind;
            EXPECT_LT(*seen.begin(), e.minTarget + (e.maxTarget - e.minTarget) * 0.1) << "kind " << e.kind;
            EXPECT_GT(*seen.rbegin(), e.maxTarget - (e.maxTarget - e.minTarget) * 0.1) << "kind " << e.kind;
        }
    }
}

// Kind 10 has no row here because a daily 10 turns into kind -4, which has its own test; the week
// table does list it.
TEST(TaskCatalogueTest, DayTargetsAndRewardsFollowTheDayTable) {
    ExpectDrawsWithin(
        {
            {0, 70000, 100000, 1.0 / 70, 0},  {1, 80000, 160000, 1.0 / 80, 0}, {2, 5000, 10000, 1.0 / 5, 0},
            {3, 15000, 25000, 1.0 / 15, 0},   {4, 15000, 30000, 1.0 / 15, 0},  {5, 5, 5, 0, 1000},
            {6, 600, 1200, 1.0 / 0.6, 0},     {7, 10000, 20000, 1.0 / 10, 0},  {8, 15000, 30000, 1.0 / 15, 0},
            {9, 15, 30, 65, 0},               {11, 2000, 5000, 1.0 / 3.5, 0},  {12, 1300, 3000, 1.0 / 1.5, 0},
        },
        true);
}

TEST(TaskCatalogueTest, WeekTargetsAndRewardsFollowTheWeekTable) {
    ExpectDrawsWithin(
        {
            {0, 420000, 840000, 1.0 / 84, 0},  {1, 630000, 1200000, 1.0 / 126, 0}, {2, 36000, 72000, 1.0 / 7.2, 0},
            {3, 170000, 270000, 1.0 / 34, 0},  {4, 200000, 300000, 1.0 / 40, 0},   {5, 21, 35, 240, 0},
            {6, 5400, 12800, 1.0 / 0.72, 0},   {7, 225000, 270000, 1.0 / 45, 0},   {8, 200000, 300000, 1.0 / 40, 0},
            {9, 105, 200, 48, 0},              {10, 37500, 100000, 1.0 / 1.5, 0},  {11, 21000, 35000, 1.0 / 4.2, 0},
            {12, 10000, 19999, 0.5, 0},
        },
        false);
}

// These comparisons are exact on purpose. The gap between 999.99994 and 1000 is about 0.00006,
// well inside the 0.001 that ExpectDrawsWithin would let pass.
TEST(TaskCatalogueTest, RewardsDivideBySinglePrecisionConstants) {
    // 600 / 0.6f in single precision is 999.99994, not 1000.
    EXPECT_EQ(TaskCatalogue::RewardFor(TaskCatalogue::kDayTable[6], 600.0f), 600.0f / 0.6f);
    EXPECT_NE(TaskCatalogue::RewardFor(TaskCatalogue::kDayTable[6], 600.0f), 1000.0f);
    EXPECT_EQ(TaskCatalogue::RewardFor(TaskCatalogue::kWeekTable[2], 36000.0f), 36000.0f / 7.2f);
}

TEST(TaskCatalogueTest, ADailyKindTenBecomesThePrivateHangarTask) {
    // No seed is set: kind, target and reward must come out the same whatever the generator's
    // state.
    for (int i = 0; i < 20; ++i) {
        const TaskCatalogue::Slot slot = TaskCatalogue::DrawSlot(10, true);
        EXPECT_EQ(slot.kind, -4);
        EXPECT_EQ(slot.target, 1.0f);
        EXPECT_EQ(slot.reward, 750.0f);
    }
    EXPECT_EQ(TaskCatalogue::DrawSlot(10, false).kind, 10);
    EXPECT_EQ(TaskCatalogue::StoredKind(10, true), -4);
    EXPECT_EQ(TaskCatalogue::StoredKind(10, false), 10);
}

TEST(TaskCatalogueTest, AKindOutsideTheTableDrawsAnEmptySlot) {
    // 13 is one past the last kind, 12, and must give zeros rather than a read beyond the table.
    const TaskCatalogue::Slot slot = TaskCatalogue::DrawSlot(13, true);
    EXPECT_EQ(slot.target, 0.0f);
    EXPECT_EQ(slot.reward, 0.0f);
}

TEST(TaskCatalogueTest, DrawsNeverRepeatWithinASetNorTheSetLastLoaded) {
    struct Case {
        std::array<int, 4> last;
        bool isDay;
    };
    const std::vector<Case> cases{
        {{0, 0, 0, 0}, true},    // nothing loaded yet: only kind 0 is kept out
        {{0, 0, 0, 0}, false},
        {{1, 2, 3, 4}, true},
        {{9, 10, 11, 12}, false},
        {{-4, 5, 6, 7}, true},   // a daily -4 keeps 10 out: it would be -4 again
        {{12, 11, 10, 9}, true},
    };
    for (const Case& c : cases) {
        platform::Random::InitState(7);
        for (int i = 0; i < kDraws; ++i) {
            const std::array<int, 4> drawn = TaskCatalogue::RandomTask(c.last, c.isDay);
            std::set<int> stored;
            for (int kind : drawn) {
                ASSERT_GE(kind, 0);
                ASSERT_LE(kind, 12);
                // The last set holds stored kinds, so a draw is converted before it is compared.
                // With {-4, 5, 6, 7} loaded, a daily 10 becomes -4 and counts as a repeat, whereas
                // in the daily {12, 11, 10, 9} case it does not match the 10.
                const int as = TaskCatalogue::StoredKind(kind, c.isDay);
                ASSERT_EQ(std::count(c.last.begin(), c.last.end(), as), 0) << "kind " << kind << " repeats";
                stored.insert(as);
            }
            // Four different stored kinds also rule out duplicates that only appear after
            // conversion.
            ASSERT_EQ(stored.size(), 4u) << "a kind repeats within the set";
        }
    }
}

TEST(TaskCatalogueTest, DrawsReachEveryKindNotExcluded) {
    platform::Random::InitState(3);
    std::set<int> seen;
    const std::array<int, 4> last{0, 0, 0, 0};
    for (int i = 0; i < kDraws; ++i) {
        for (int kind : TaskCatalogue::RandomTask(last, false)) seen.insert(kind);
    }
    // Equality works both ways: each kind from 1 to 12 must turn up within the 400 sets, and 0,
    // which the all-zero last set excludes, must not.
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

}  // namespace
}  // namespace propwash
