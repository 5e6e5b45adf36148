/*
 * Settles on one location string at construction and opens storages on it on demand. The SQLite
 * file vanishes with the _directory member, so only a PostgreSQL database has to be dropped here.
 */
#include "tests/server/TestDatabase.h"

#include <gtest/gtest.h>

#include "server/storage/StorageOpener.h"
#include "tests/server/PostgresTestCluster.h"

namespace propwash::server::testing {

TestDatabase::TestDatabase(StorageKind kind) : _kind(kind) {
    if (kind == StorageKind::Sqlite) {
        _location = _directory.File("backend.db");
        return;
    }
    std::string reason;
    _location = PostgresTestCluster::CreateDatabase(reason);
    // EXPECT records the failure but lets construction finish, leaving _location empty for the
    // destructor to check.
    EXPECT_FALSE(_location.empty()) << reason;
}

TestDatabase::~TestDatabase() {
    if (_kind == StorageKind::Postgres && !_location.empty()) PostgresTestCluster::DropDatabase(_location);
}

std::unique_ptr<Storage> TestDatabase::Open() const {
    std::string error;
    std::unique_ptr<Storage> storage = StorageOpener::Open(_location, error);
    EXPECT_NE(storage, nullptr) << error;
    return storage;
}

}  // namespace propwash::server::testing
