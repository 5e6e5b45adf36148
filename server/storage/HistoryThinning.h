#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/storage/DataVersion.h"

namespace propwash::server {

// Which versions of a player's save history to drop, by age: the newest version of every 5 minutes
// over the last hour, of every hour over the last day, of every day over the last 30 days; nothing
// older. Periods are aligned to the Unix epoch, so a version keeps its period as it ages within a
// tier. Both storages apply it in the transaction that adds a version.
class HistoryThinning {
public:
    static std::vector<std::int64_t> VersionsToDrop(const std::vector<DataVersion>& versions, std::int64_t nowMs);
    // The same period key as an SQL expression of two bigint expressions (a column, a parameter),
    // NULL where the version is too old to keep, for a storage that thins in the database.
    static std::string PeriodKeySql(const std::string& savedAtMs, const std::string& nowMs);

private:
    // The tier and period a version of that age falls in; nullopt-like -1 when it is too old.
    static std::int64_t PeriodKey(std::int64_t savedAtMs, std::int64_t nowMs);
};

}  // namespace propwash::server
