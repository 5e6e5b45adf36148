/*
 * Runs the backend inside the test process: an HTTP front end and a service over a SQLite file.
 * Restart replaces both objects while the file stays, so stored state carries over.
 */
#include "tests/online/LocalServer.h"

#include <gtest/gtest.h>

#include "server/storage/SqliteStorage.h"

namespace propwash::platform::testing {

LocalServer::LocalServer(const std::filesystem::path& directory, std::time_t keepAliveTimeoutSeconds)
    : _databasePath((directory / "server.sqlite").string()), _keepAliveTimeoutSeconds(keepAliveTimeoutSeconds) {
    // Port 0 lets the system choose a free one.
    Start(0);
}

LocalServer::~LocalServer() { Stop(); }

std::chrono::system_clock::time_point LocalServer::ServiceTime() {
    // Milliseconds since the Unix epoch, equal to 2026-12-24T03:48:28.123Z.
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(1798084108123));
}

std::string LocalServer::Url() const { return _api->BaseUrl(); }

void LocalServer::Restart() {
    // Read before Stop destroys _api; reusing it keeps the clients' URL valid.
    const int port = _api->Port();
    Stop();
    Start(port);
}

void LocalServer::Start(int port) {
    server::HttpApiOptions options;
    options.host = "127.0.0.1";
    options.port = port;
    options.threads = 8;
    options.keepAliveTimeoutSeconds = _keepAliveTimeoutSeconds;
    options.logFailedRequests = false;
    _api = std::make_unique<server::HttpApi>(options);
    std::string error;
    // Binding comes before the service is built because publicBaseUrl needs the final port.
    ASSERT_TRUE(_api->Bind(error)) << error;

    auto storage = server::SqliteStorage::Open(_databasePath, error);
    ASSERT_TRUE(storage) << error;
    server::ServiceConfig config;
    config.publicBaseUrl = _api->BaseUrl();
    config.passwordHashCost = server::PasswordHashCost::Minimum();
    config.serviceClock = [] { return ServiceTime(); };
    // Reads the offset on each call, so time can be moved while the server runs.
    config.realClock = [this] {
        return std::chrono::system_clock::now() + std::chrono::seconds(_realClockOffset.load());
    };
    _service = std::make_unique<server::BackendService>(std::move(storage), config);
    ASSERT_TRUE(_api->Start(*_service));
}

void LocalServer::Stop() {
    // The front end goes first because it was started on a reference to the service.
    _api.reset();  // stops serving and joins its thread
    _service.reset();
}

}  // namespace propwash::platform::testing
