/*
 * Sorts saved versions into periods whose length grows with their age and keeps the newest version
 * of each period. VersionsToDrop does this in memory, going from the newest version to the oldest.
 * PeriodKeySql writes the same key as an SQL expression from the same tier table, so a change to
 * the table reaches both.
 */
#include "server/storage/HistoryThinning.h"

#include <algorithm>
#include <map>

namespace propwash::server {
namespace {

constexpr std::int64_t kMinute = 60 * 1000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

struct Tier {
    std::int64_t upToAge;
    std::int64_t period;
};
constexpr Tier kTiers[] = {{kHour, 5 * kMinute}, {kDay, kHour}, {30 * kDay, kDay}};
// Keeps the keys of different tiers apart: a present-day time divided by the shortest period,
// 300,000 ms, is only in the millions, far below this.
constexpr std::int64_t kTierStride = std::int64_t{1} << 56;

}  // namespace

std::vector<std::int64_t> HistoryThinning::VersionsToDrop(const std::vector<DataVersion>& versions,
                                                          std::int64_t nowMs) {
    std::vector<DataVersion> newestFirst = versions;
    std::sort(newestFirst.begin(), newestFirst.end(), [](const DataVersion& a, const DataVersion& b) {
        return a.savedAtMs != b.savedAtMs ? a.savedAtMs > b.savedAtMs : a.id > b.id;
    });
    std::map<std::int64_t, bool> periodsTaken;
    std::vector<std::int64_t> drop;
    for (const DataVersion& version : newestFirst) {
        const std::int64_t key = PeriodKey(version.savedAtMs, nowMs);
        // The newest version comes first, so emplace succeeds for it and fails for older ones: of
        // two saves in one period, the earlier is dropped.
        if (key < 0 || !periodsTaken.emplace(key, true).second) drop.push_back(version.id);
    }
    return drop;
}

std::int64_t HistoryThinning::PeriodKey(std::int64_t savedAtMs, std::int64_t nowMs) {
    // A version from the future (a clock stepped back) counts as new.
    const std::int64_t age = std::max<std::int64_t>(0, nowMs - savedAtMs);
    for (std::size_t tier = 0; tier < std::size(kTiers); ++tier) {
        // A version exactly one hour old already belongs to the hourly tier.
        if (age < kTiers[tier].upToAge) {
            return static_cast<std::int64_t>(tier) * kTierStride + savedAtMs / kTiers[tier].period;
        }
    }
    return -1;
}

std::string HistoryThinning::PeriodKeySql(const std::string& savedAtMs, const std::string& nowMs) {
    // bigint division truncates toward zero like C++'s; a version older than the last tier falls
    // through to NULL.
    const std::string age = "greatest(0, " + nowMs + " - " + savedAtMs + ")";
    std::string sql = "CASE";
    for (std::size_t tier = 0; tier < std::size(kTiers); ++tier) {
        sql += " WHEN " + age + " < " + std::to_string(kTiers[tier].upToAge) + " THEN " +
               std::to_string(static_cast<std::int64_t>(tier) * kTierStride) + " + " + savedAtMs + " / " +
               std::to_string(kTiers[tier].period);
    }
    return sql + " END";
}

}  // namespace propwash::server
