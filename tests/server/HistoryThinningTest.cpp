#include <gtest/gtest.h>

#include <algorithm>

#include "server/storage/HistoryThinning.h"

namespace propwash::server {
namespace {

constexpr std::int64_t kMinute = 60000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kDayStart = 1766448000000;  // 2026-12-23 00:00 UTC

// The ids kept of versions written at the given times (id = position), thinned at `now`.
std::vector<std::int64_t> Kept(const std::vector<std::int64_t>& savedAt, std::int64_t now) {
    std::vector<DataVersion> versions;
    for (std::size_t i = 0; i < savedAt.size(); ++i) versions.push_back({static_cast<std::int64_t>(i), savedAt[i], 1});
    std::vector<std::int64_t> dropped = HistoryThinning::VersionsToDrop(versions, now);
    std::vector<std::int64_t> kept;
    for (const DataVersion& version : versions) {
        if (std::find(dropped.begin(), dropped.end(), version.id) == dropped.end()) kept.push_back(version.id);
    }
    return kept;
}

TEST(HistoryThinningTest, NewestOfEachFiveMinutesInTheLastHour) {
    const std::int64_t now = kDayStart + 10 * kHour;
    // 9:55:00 and 9:59:59 share a period; 9:54:59 is the one before; 9:00:01 (59:59 old) is still
    // in the five-minute tier, 8:59:59 (an hour and a second old) in the hourly one.
    EXPECT_EQ(Kept({now - 5 * kMinute, now - 1000, now - 5 * kMinute - 1000, now - kHour + 1000, now - kHour - 1000},
                   now),
              (std::vector<std::int64_t>{1, 2, 3, 4}));
}

TEST(HistoryThinningTest, NewestOfEachHourForADayThenOfEachDayFor30Days) {
    const std::int64_t now = kDayStart + 40 * kDay + 12 * kHour;
    // Two in the hour 07:00-08:00 five hours back: the newer stays. Two of the day five days back:
    // the newer stays; one 20 days back stays. 30 days old and more: dropped.
    EXPECT_EQ(Kept({now - 5 * kHour + kMinute, now - 5 * kHour + 2 * kMinute,        // ids 0, 1: same hour
                    now - 5 * kDay, now - 5 * kDay - kMinute,                        // ids 2, 3: same day
                    now - 20 * kDay,                                                 // id 4
                    now - 30 * kDay + kMinute, now - 30 * kDay, now - 45 * kDay},    // ids 5, 6, 7
                   now),
              (std::vector<std::int64_t>{1, 2, 4, 5}));
}

TEST(HistoryThinningTest, AVersionFromAClockThatSteppedBackCountsAsNew) {
    const std::int64_t now = kDayStart;
    EXPECT_EQ(Kept({now + kHour}, now), std::vector<std::int64_t>{0});
}

}  // namespace
}  // namespace propwash::server
