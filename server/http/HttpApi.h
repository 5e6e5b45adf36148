#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "server/http/HttpApiOptions.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace propwash::server {

class BackendService;

// The backend's HTTP+JSON face: maps each route of server/README.md to one BackendService call,
// plus GET /health and the recovery page. Bind first (so port 0 can be reported), then Serve or
// Start. Request bodies, passwords and tokens never reach the log.
class HttpApi {
public:
    explicit HttpApi(HttpApiOptions options);
    ~HttpApi();
    HttpApi(const HttpApi&) = delete;
    HttpApi& operator=(const HttpApi&) = delete;

    // Opens the listening socket; false with `error` filled when it cannot.
    bool Bind(std::string& error);
    int Port() const { return _port; }
    // "http://127.0.0.1:43567" or "https://[::1]:8443".
    std::string BaseUrl() const;

    // Answers requests for `service` on the calling thread until Stop(). The service must outlive this.
    bool Serve(BackendService& service);
    // Serves on a background thread; returns once requests are being accepted.
    bool Start(BackendService& service);
    // From any thread: stops accepting, lets in-flight requests finish, then Serve returns.
    void Stop();

private:
    void ConfigureServer();
    void AddRoutes(BackendService& service);

    HttpApiOptions _options;
    std::unique_ptr<httplib::Server> _server;
    int _port = -1;
    std::thread _background;
    std::atomic<bool> _serving{false};
    std::atomic<bool> _stopRequested{false};
    std::atomic<bool> _stopIssued{false};
};

}  // namespace propwash::server
