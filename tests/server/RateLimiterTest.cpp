/*
 * Checks the token bucket behind RateLimiter on a hand-driven clock, so refills are exact and no
 * test sleeps. Each test drains or overdraws a bucket first, then moves the clock to just before
 * and just after the moment a token should return. TryAcquire takes a token if there is one,
 * Charge takes one regardless, and HasRoom asks without taking.
 */
#include <gtest/gtest.h>

#include "server/core/RateLimiter.h"
#include "tests/server/ManualClock.h"
#include "tests/server/ServiceTestBed.h"

namespace propwash::server {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::ManualClock;
using testing::ServiceTestBed;

TEST(RateLimiterTest, BurstThenSteadyRefill) {
    ManualClock clock(ServiceTestBed::Start());
    RateLimiter limiter(clock.AsFunction());
    const RateLimitPolicy policy = RateLimitPolicy::PerWindow(30, seconds(15), 20);  // 2 per second

    int passed = 0;
    while (limiter.TryAcquire("p", policy)) ++passed;
    EXPECT_EQ(passed, 20);

    // At 2 tokens per second, 499 ms bring 0.998 of a token, which is not enough; 2 ms more make
    // it 1.002, enough for one call.
    clock.Advance(milliseconds(499));
    EXPECT_FALSE(limiter.TryAcquire("p", policy));
    clock.Advance(milliseconds(2));
    EXPECT_TRUE(limiter.TryAcquire("p", policy));
    EXPECT_FALSE(limiter.TryAcquire("p", policy));

    // A long pause refills to the burst, never beyond.
    clock.Advance(std::chrono::hours(1));
    passed = 0;
    while (limiter.TryAcquire("p", policy)) ++passed;
    EXPECT_EQ(passed, 20);
}

TEST(RateLimiterTest, KeysAreIndependentAndClockStepsBackDoNotRefill) {
    ManualClock clock(ServiceTestBed::Start());
    RateLimiter limiter(clock.AsFunction());
    const RateLimitPolicy policy{2, 1};
    EXPECT_TRUE(limiter.TryAcquire("a", policy));
    EXPECT_TRUE(limiter.TryAcquire("a", policy));
    EXPECT_FALSE(limiter.TryAcquire("a", policy));
    EXPECT_TRUE(limiter.TryAcquire("b", policy));

    // The step back must neither refill the bucket nor freeze it: the next second is counted from
    // the earlier time and brings one token.
    clock.Advance(-std::chrono::hours(5));
    EXPECT_FALSE(limiter.TryAcquire("a", policy));
    clock.Advance(seconds(1));
    EXPECT_TRUE(limiter.TryAcquire("a", policy));
}

TEST(RateLimiterTest, ChargesBeyondEmptyLockOutAtMostOneBucketLong) {
    ManualClock clock(ServiceTestBed::Start());
    RateLimiter limiter(clock.AsFunction());
    const RateLimitPolicy policy{3, 0.1};  // three failures, then one every 10 s
    for (int i = 0; i < 100; ++i) limiter.Charge("k", policy);
    EXPECT_FALSE(limiter.HasRoom("k", policy));
    // Debt is capped at one bucket: 3 below zero, so 40 s bring back one token.
    clock.Advance(seconds(39));
    // 39 s at 0.1 per second lift the balance from -3 to 0.9, still short of one token; at 41 s it
    // is 1.1.
    EXPECT_FALSE(limiter.HasRoom("k", policy));
    clock.Advance(seconds(2));
    EXPECT_TRUE(limiter.HasRoom("k", policy));
}

TEST(RateLimiterTest, ForgetsCallersWhoseBucketsRefilled) {
    ManualClock clock(ServiceTestBed::Start());
    RateLimiter limiter(clock.AsFunction());
    const RateLimitPolicy policy{5, 1};
    for (int i = 0; i < 3000; ++i) limiter.TryAcquire("caller" + std::to_string(i), policy);
    EXPECT_EQ(limiter.TrackedKeys(), 3000u);
    // One token was taken from each bucket of 5, so 10 s at one per second fill them again, and a
    // full bucket holds nothing worth remembering.
    clock.Advance(seconds(10));
    for (int i = 0; i < 2000; ++i) limiter.TryAcquire("active", policy);
    EXPECT_EQ(limiter.TrackedKeys(), 1u);
}

}  // namespace
}  // namespace propwash::server
