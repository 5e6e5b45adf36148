/*
 * Finds the shared cluster through a state file in the build directory and turns it into
 * connection URIs and per-test databases. ReadState is the gate: Available, CreateDatabase and
 * MaintenanceUri go through it, and besides filling the base URI it points libpq at the password
 * file by setting PGPASSFILE for the whole process. DropDatabase works from a URI alone, so it
 * relies on an earlier call, normally the CreateDatabase that made the URI, having set that
 * variable. Administrative statements each use a short connection of their own to the postgres
 * database.
 */
#include "tests/server/PostgresTestCluster.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>

#include "server/core/RandomToken.h"

namespace propwash::server::testing {
namespace {

const std::string kStateFile = std::string(PROPWASH_BINARY_DIR) + "/postgres-test-cluster";

std::map<std::string, std::string> ReadKeyValues(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        // The split is at the first '=', so a value may contain further ones, as URI parameters
        // do. Lines without '=' are skipped, and a repeated key keeps its last value.
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

std::string FileText(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Runs one statement on the maintenance database; empty on success, else libpq's message.
std::string RunOnMaintenance(const std::string& baseUri, const std::string& sql) {
    PGconn* connection = PQconnectdb((baseUri + "postgres").c_str());
    std::string error;
    if (PQstatus(connection) != CONNECTION_OK) {
        error = PQerrorMessage(connection);
    } else {
        PGresult* result = PQexec(connection, sql.c_str());
        // A statement that returns rows, such as Available's SELECT 1, ends as PGRES_TUPLES_OK and
        // takes this branch too. It still counts as success, because libpq's error message for a
        // successful result is empty.
        if (PQresultStatus(result) != PGRES_COMMAND_OK) error = PQresultErrorMessage(result);
        PQclear(result);
    }
    PQfinish(connection);
    return error;
}

}  // namespace

bool PostgresTestCluster::ReadState(std::string& baseUri, std::string& reason) {
    std::map<std::string, std::string> state = ReadKeyValues(kStateFile);
    if (state.count("uri") == 0 || state.count("pgpass") == 0) {
        std::string why = FileText(kStateFile + ".reason");
        reason = "PostgreSQL test cluster not running (ctest starts it through scripts/test-postgres, fixture "
                 "postgres_cluster): " +
                 (why.empty() ? std::string("no ") + kStateFile : why);
        return false;
    }
    // The password reaches libpq only through the password file, as on a real node.
    ::setenv("PGPASSFILE", state["pgpass"].c_str(), 1);
    baseUri = state["uri"];
    return true;
}

bool PostgresTestCluster::Available(std::string& reason) {
    std::string baseUri;
    if (!ReadState(baseUri, reason)) return false;
    std::string error = RunOnMaintenance(baseUri, "SELECT 1");
    if (error.empty()) return true;
    reason = "PostgreSQL test cluster does not answer: " + error;
    return false;
}

std::string PostgresTestCluster::CreateDatabase(std::string& reason) {
    std::string baseUri;
    if (!ReadState(baseUri, reason)) return "";
    // Names cannot be bound as parameters; this one is made of letters and hex digits only.
    const std::string name = "test_" + std::to_string(::getpid()) + "_" + RandomToken::Hex(6);
    std::string error = RunOnMaintenance(baseUri, "CREATE DATABASE " + name);
    if (!error.empty()) {
        reason = "cannot create a test database: " + error;
        return "";
    }
    return baseUri + name;
}

void PostgresTestCluster::DropDatabase(const std::string& uri) {
    const std::size_t slash = uri.rfind('/');
    // Keeps the slash with the base, the inverse of CreateDatabase's baseUri + name:
    // ".../test_7_ab" splits into ".../" and "test_7_ab".
    const std::string baseUri = uri.substr(0, slash + 1);
    // FORCE ends sessions still open on the database, which would otherwise make the drop fail.
    RunOnMaintenance(baseUri, "DROP DATABASE IF EXISTS " + uri.substr(slash + 1) + " WITH (FORCE)");
}

std::string PostgresTestCluster::MaintenanceUri() {
    std::string baseUri, reason;
    return ReadState(baseUri, reason) ? baseUri + "postgres" : "";
}

std::string PostgresTestCluster::Password() {
    std::map<std::string, std::string> state = ReadKeyValues(kStateFile);
    std::string line = FileText(state["pgpass"]);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    // The password is the last colon-separated field of the password file. Without a colon, npos +
    // 1 wraps to 0 and the whole line is returned.
    return line.substr(line.rfind(':') + 1);
}

}  // namespace propwash::server::testing
