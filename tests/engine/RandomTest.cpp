/*
 * Checks that the seeded generator repeats its sequence and keeps to the bounds of its integer and
 * real ranges. The generator's state is static and shared, so each test seeds it first and does
 * not depend on which tests ran before.
 */
#include <algorithm>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Random.h"

namespace propwash::platform {
namespace {

TEST(RandomTest, ASeedGivesTheSameSequence) {
    Random::InitState(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 1000));
    Random::InitState(42);
    std::vector<int> second;
    for (int i = 0; i < 20; ++i) second.push_back(Random::Range(0, 1000));
    EXPECT_EQ(first, second);
    Random::InitState(43);
    std::vector<int> other;
    for (int i = 0; i < 20; ++i) other.push_back(Random::Range(0, 1000));
    EXPECT_NE(first, other);
}

TEST(RandomTest, IntegerRangesAreHalfOpenAndCoverEveryValue) {
    Random::InitState(7);
    std::map<int, int> seen;
    for (int i = 0; i < 20000; ++i) ++seen[Random::Range(0, 10)];
    // A draw adds a key only when it occurs, so ten keys running from 0 to 9 mean that every value
    // appeared and nothing else did.
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen.begin()->first, 0);
    EXPECT_EQ(seen.rbegin()->first, 9);
    // The standard deviation is about 42, so 250 leaves wide room.
    for (const auto& [value, count] : seen) EXPECT_NEAR(count, 2000, 250) << value;  // one in ten: about 10 %
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    for (int i = 0; i < 1000; ++i) {
        // The span of this range does not fit in an int.
        int v = Random::Range(-2147483647 - 1, 2147483647);
        EXPECT_LT(v, 2147483647);
    }
}

TEST(RandomTest, RealRangesStayWithinTheClosedRange) {
    Random::InitState(9);
    // Starting beyond the opposite ends makes the first draw replace both.
    float low = 100.0f;
    float high = -100.0f;
    for (int i = 0; i < 20000; ++i) {
        float v = Random::Range(-4.3f, 4.3f);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, -4.3f);
    EXPECT_LE(high, 4.3f);
    EXPECT_LT(low, -4.2f);
    EXPECT_GT(high, 4.2f);
    EXPECT_FLOAT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

}  // namespace
}  // namespace propwash::platform
