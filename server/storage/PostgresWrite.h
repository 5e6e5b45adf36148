#pragma once

#include <functional>
#include <vector>

#include "server/storage/PostgresConnection.h"
#include "server/storage/StorageResult.h"

namespace propwash::server {

// One write of a group-commit batch on PostgreSQL. A pipelined write lists its statements, which
// the batch sends together with its neighbours' without waiting for any answer, and judges their
// answers afterwards; so no statement of it may depend in C++ on an earlier one's answer (such
// conditions are written in the SQL). Any other write runs its statements one at a time through
// `work`.
struct PostgresWrite {
    using Judge = std::function<StorageStatus(const std::vector<PostgresResult>& answers)>;

    std::vector<PostgresStatement> statements;
    Judge judge;
    std::function<StorageStatus(PostgresConnection&)> work;

    bool Pipelined() const { return !statements.empty(); }
};

}  // namespace propwash::server
