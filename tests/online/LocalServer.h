#pragma once

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "server/core/BackendService.h"
#include "server/http/HttpApi.h"

namespace propwash::platform::testing {

// propwash-server's HTTP API in this process, on 127.0.0.1 with an OS-chosen port, over a fresh
// database in `directory`. Its "CheckDate" answers ServiceTime(); its real time (session expiry,
// rate windows) is the system's, moved on by AdvanceRealTime.
class LocalServer {
public:
    explicit LocalServer(const std::filesystem::path& directory, std::time_t keepAliveTimeoutSeconds = 3);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // 2026-12-24T03:48:28.123Z.
    static std::chrono::system_clock::time_point ServiceTime();

    std::string Url() const;
    std::string DatabasePath() const { return _databasePath; }
    // Moves the server's real time (session expiry, rate windows) forward.
    void AdvanceRealTime(std::chrono::seconds by) { _realClockOffset += by.count(); }
    // Stops serving and serves again on the same port and database. Stopping waits for idle
    // kept-alive connections to time out, so a short keep-alive keeps this quick.
    void Restart();
    // Returns once the recovery mails asked for so far are in the outbox.
    void FinishQueuedWork() { _service->FinishQueuedWork(); }

private:
    void Start(int port);
    void Stop();

    std::string _databasePath;
    std::time_t _keepAliveTimeoutSeconds;
    std::atomic<long long> _realClockOffset{0};
    std::unique_ptr<server::BackendService> _service;
    std::unique_ptr<server::HttpApi> _api;
};

}  // namespace propwash::platform::testing
