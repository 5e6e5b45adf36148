/*
 * Skips PostgreSQL cases that have no cluster to run on, and supplies the storage name that ends a
 * case's name.
 */
#include "tests/server/BothStorages.h"

#include "tests/server/PostgresTestCluster.h"

namespace propwash::server::testing {

void BothStorages::SetUp() {
    std::string reason;
    // A SQLite case fails the first condition, so the cluster is not asked about.
    if (GetParam() == StorageKind::Postgres && !PostgresTestCluster::Available(reason)) GTEST_SKIP() << reason;
}

std::string StorageKindName(const ::testing::TestParamInfo<StorageKind>& info) {
    return info.param == StorageKind::Sqlite ? "Sqlite" : "Postgres";
}

}  // namespace propwash::server::testing
