#pragma once

#include <memory>
#include <string>

#include "server/storage/Storage.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server::testing {

enum class StorageKind { Sqlite, Postgres };

// One empty store of either kind for one test: a SQLite file in a temporary folder or a database
// of its own in the PostgreSQL test cluster (dropped afterwards). Open may be called more than once:
// each call is another node over the same data.
class TestDatabase {
public:
    explicit TestDatabase(StorageKind kind);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    StorageKind Kind() const { return _kind; }
    // The --db value: a file path or a postgresql:// URI. Empty when PostgreSQL could not give one.
    const std::string& Location() const { return _location; }
    std::unique_ptr<Storage> Open() const;
    // A folder for the test's other files.
    const propwash::testing::TemporaryDirectory& Directory() const { return _directory; }

private:
    StorageKind _kind;
    propwash::testing::TemporaryDirectory _directory;
    std::string _location;
};

}  // namespace propwash::server::testing

