#pragma once

#include <memory>
#include <string>

#include "server/core/BackendService.h"
#include "tests/server/ManualClock.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server::testing {

// A BackendService over a fresh SQLite file, with the cheapest password hashing and a hand-driven
// real clock (sessions, rate windows) starting at 2026-12-23 03:48:28 UTC.
class ServiceTestBed {
public:
    static ServiceConfig FastConfig(ManualClock& clock);

    ServiceTestBed();
    explicit ServiceTestBed(ServiceConfig config);

    BackendService& Service() { return *_service; }
    ManualClock& Clock() { return _clock; }
    std::string DatabasePath() const { return _directory.File("backend.db"); }
    // Recreates the service over the same file (a server restart).
    void Restart();

    // A fresh e-mail account's session token (fails the test when registration fails).
    std::string RegisterPlayer(const std::string& email, const std::string& password = "пароль123");
    std::string GuestSession(const std::string& deviceId);

    static std::chrono::system_clock::time_point Start();

private:
    propwash::testing::TemporaryDirectory _directory;
    ManualClock _clock;
    ServiceConfig _config;
    std::unique_ptr<BackendService> _service;
};

}  // namespace propwash::server::testing
