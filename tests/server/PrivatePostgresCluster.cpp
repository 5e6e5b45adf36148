/*
 * Drives scripts/test-postgres to give one test its own cluster, with the state file kept in a
 * temporary directory. The constructor starts it and leaves either a URI or a reason, so Running
 * must be asked before Uri is used. PGPASSFILE is set for the whole process and from then on
 * replaces the shared cluster's value.
 */
#include "tests/server/PrivatePostgresCluster.h"

#include <cstdlib>
#include <fstream>

namespace propwash::server::testing {
namespace {

std::string ValueOf(const std::string& path, const std::string& key) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "";
}

std::string FileText(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

PrivatePostgresCluster::PrivatePostgresCluster() : _stateFile(_directory.File("cluster")) {
    if (!RunScript("start")) {
        _reason = "scripts/test-postgres start failed";
        return;
    }
    const std::string uri = ValueOf(_stateFile, "uri");
    const std::string passwordFile = ValueOf(_stateFile, "pgpass");
    if (uri.empty() || passwordFile.empty()) {
        _reason = "private PostgreSQL cluster did not start: " + FileText(_stateFile + ".reason");
        return;
    }
    ::setenv("PGPASSFILE", passwordFile.c_str(), 1);
    _uri = uri + "postgres";
}

// The members outlive this body, so the script can still read the state file before _directory is
// destroyed.
PrivatePostgresCluster::~PrivatePostgresCluster() { RunScript("stop"); }

bool PrivatePostgresCluster::Running(std::string& reason) const {
    reason = _reason;
    return _reason.empty();
}

std::string PrivatePostgresCluster::Uri() const { return _uri; }

bool PrivatePostgresCluster::Down() { return RunScript("down"); }

bool PrivatePostgresCluster::Up() { return RunScript("up"); }

bool PrivatePostgresCluster::RunScript(const std::string& command) const {
    // Single quotes keep paths with spaces as one shell argument each.
    const std::string line =
        std::string("'") + PROPWASH_SOURCE_DIR + "/scripts/test-postgres' " + command + " '" + _stateFile + "'";
    return std::system(line.c_str()) == 0;
}

}  // namespace propwash::server::testing
