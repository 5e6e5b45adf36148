#pragma once

#include <memory>
#include <string>

#include "server/core/BackendService.h"
#include "tests/server/ManualClock.h"
#include "tests/server/TestDatabase.h"

namespace propwash::server::testing {

// A BackendService over a fresh store (a SQLite file unless told otherwise), with the cheapest password hashing and a hand-driven
// real clock (sessions, rate windows) starting at 2026-12-23 03:48:28 UTC.
class ServiceTestBed {
public:
    static ServiceConfig FastConfig(ManualClock& clock);

    explicit ServiceTestBed(StorageKind kind = StorageKind::Sqlite);
    explicit ServiceTestBed(ServiceConfig config, StorageKind kind = StorageKind::Sqlite);

    BackendService& Service() { return *_service; }
    ManualClock& Clock() { return _clock; }
    // The --db value of the store: the SQLite file's path or the PostgreSQL URI.
    std::string DatabasePath() const { return _database.Location(); }
    StorageKind Kind() const { return _database.Kind(); }
    // Recreates the service over the same store (a server restart).
    void Restart();
    // Another node: a second service over the same store, with the same settings and clock.
    std::unique_ptr<BackendService> AnotherNode();

    // A fresh e-mail account's session token (fails the test when registration fails).
    std::string RegisterPlayer(const std::string& email, const std::string& password = "пароль123");
    std::string GuestSession(const std::string& deviceId);

    static std::chrono::system_clock::time_point Start();

private:
    TestDatabase _database;
    ManualClock _clock;
    ServiceConfig _config;
    std::unique_ptr<BackendService> _service;
};

}  // namespace propwash::server::testing
