#pragma once

#include <string>

#include "tests/support/TemporaryDirectory.h"

namespace propwash::server::testing {

// A PostgreSQL cluster of one test's own (scripts/test-postgres), for tests that stop and start it:
// the shared cluster of the other suites keeps running meanwhile. Removed with the object.
class PrivatePostgresCluster {
public:
    PrivatePostgresCluster();
    ~PrivatePostgresCluster();
    PrivatePostgresCluster(const PrivatePostgresCluster&) = delete;
    PrivatePostgresCluster& operator=(const PrivatePostgresCluster&) = delete;

    // True when the cluster runs; otherwise `reason` says why not (for the skip message).
    bool Running(std::string& reason) const;
    // The URI of the cluster's maintenance database; its password reaches libpq through PGPASSFILE.
    std::string Uri() const;
    // Stops the cluster as a crash would, keeping its data; Up starts it again on the same port.
    bool Down();
    bool Up();

private:
    bool RunScript(const std::string& command) const;

    propwash::testing::TemporaryDirectory _directory;
    std::string _stateFile;
    std::string _uri;
    std::string _reason;
};

}  // namespace propwash::server::testing
