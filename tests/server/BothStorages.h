#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/server/TestDatabase.h"

namespace propwash::server::testing {

// Base of the suites that run over both storages: PostgreSQL cases skip, saying why, when the
// test cluster is not running.
class BothStorages : public ::testing::TestWithParam<StorageKind> {
protected:
    void SetUp() override;
};

std::string StorageKindName(const ::testing::TestParamInfo<StorageKind>& info);

}  // namespace propwash::server::testing

#define PROPWASH_OVER_BOTH_STORAGES(Suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(Store, Suite,                                                                      \
                             ::testing::Values(::propwash::server::testing::StorageKind::Sqlite,              \
                                               ::propwash::server::testing::StorageKind::Postgres),           \
                             ::propwash::server::testing::StorageKindName)
