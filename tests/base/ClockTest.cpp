/*
 * Checks a static clock that can be frozen at a chosen moment, moved by a number of seconds, or
 * left to follow the system time. The tests share that one clock, so the fixture hands it back to
 * system time after each of them. Each test puts the clock into a known mode first, then moves it
 * and compares the reading as local time, UTC or a system instant.
 */
#include "base/Clock.h"

#include <gtest/gtest.h>

#include "tests/support/TimeZoneForTest.h"

namespace propwash {
namespace {

using platform::Clock;

class ClockTest : public ::testing::Test {
protected:
    // The destructor runs even after a failed assertion, so a clock frozen here does not stay
    // frozen for the next test.
    ~ClockTest() override { Clock::UseSystemTime(); }
};

TEST_F(ClockTest, SetClockStandsStillAndMovesOnlyByAdvance) {
    Clock::Set(DateTime(2023, 3, 1, 12, 0, 0));
    EXPECT_TRUE(Clock::IsSet());
    EXPECT_EQ(Clock::Now(), DateTime(2023, 3, 1, 12, 0, 0));
    EXPECT_EQ(Clock::Now().Kind(), DateTimeKind::Local);
    Clock::Advance(90.5);
    EXPECT_EQ(Clock::Now(), DateTime(2023, 3, 1, 12, 1, 30, 500));
    Clock::Advance(-3600);
    EXPECT_EQ(Clock::Now(), DateTime(2023, 3, 1, 11, 1, 30, 500));
}

TEST_F(ClockTest, FramesOfASixtiethAddUpWithoutDrift) {
    Clock::Set(DateTime(2023, 12, 31, 23, 0, 0));
    // 60 * 3600 = 216000 steps of 1/60 s make exactly one hour, from 23:00 to midnight. Cutting
    // each step to 16 whole milliseconds would give only 3456 s and leave the clock 144 s short.
    for (int frame = 0; frame < 60 * 3600; ++frame) Clock::Advance(1.0 / 60.0);
    EXPECT_EQ(Clock::Now(), DateTime(2024, 1, 1));
}

TEST_F(ClockTest, TenthsOfASecondAddUpToTheWholeSecond) {
    // 0.1 has no exact binary form: ten of them sum to 0.999..., which must still read as 1 s.
    Clock::Set(DateTime(2023, 3, 1, 12, 0, 0));
    for (int tick = 0; tick < 10; ++tick) Clock::Advance(0.1);
    EXPECT_EQ(Clock::Now(), DateTime(2023, 3, 1, 12, 0, 1));
}

TEST_F(ClockTest, UniversalTimeFollowsTheTimeZone) {
    // In a POSIX zone string the sign counts westwards, so "MSK-3" is three hours ahead of UTC:
    // 01:00 on 1 January is 22:00 UTC on 31 December.
    testing::TimeZoneForTest zone("MSK-3");
    Clock::Set(DateTime(2023, 1, 1, 1, 0, 0));
    EXPECT_EQ(Clock::UtcNow(), DateTime(2022, 12, 31, 22, 0, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(Clock::UtcNow().Kind(), DateTimeKind::Utc);
    // A moment given as UTC still reads back as local time from Now: 00:00 UTC becomes 03:00.
    Clock::Set(DateTime(2023, 6, 1, 0, 0, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(Clock::Now(), DateTime(2023, 6, 1, 3, 0, 0));
}

TEST_F(ClockTest, SystemTimeIsTheDefault) {
    Clock::UseSystemTime();
    EXPECT_FALSE(Clock::IsSet());
    const auto before = std::chrono::system_clock::now();
    const auto now = Clock::NowInstant();
    EXPECT_LE(std::chrono::abs(now - before), std::chrono::seconds(5));
    // Advance also shifts a clock that is still running, so the reading is a day past `before`,
    // plus the time the test itself took.
    Clock::Advance(86400);
    EXPECT_NEAR(std::chrono::duration<double>(Clock::NowInstant() - before).count(), 86400.0, 5.0);
}

}  // namespace
}  // namespace propwash
