#pragma once

#include <string>

namespace propwash::server::testing {

// The throwaway PostgreSQL cluster that ctest starts for the server suites (scripts/test-postgres,
// the postgres_cluster fixture). Each test takes a database of its own and drops it afterwards.
class PostgresTestCluster {
public:
    // True when the cluster runs; otherwise `reason` says why not (for the skip message).
    static bool Available(std::string& reason);
    // A new empty database's URI, or empty (and `reason` filled).
    static std::string CreateDatabase(std::string& reason);
    static void DropDatabase(const std::string& uri);
    // The URI of the cluster's maintenance database, for tests that look at it directly.
    static std::string MaintenanceUri();
    // The password of the cluster's user (from its password file), for tests that log in without
    // the file.
    static std::string Password();

private:
    static bool ReadState(std::string& baseUri, std::string& reason);
};

}  // namespace propwash::server::testing
