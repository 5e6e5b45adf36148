#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "server/http/HttpApiOptions.h"

namespace propwash::server {

class BackendService;

// The backend's HTTP+JSON face (Boost.Beast over Boost.Asio): maps each route of server/README.md
// to one BackendService call, plus GET /health and the recovery page. A few I/O threads serve every
// connection without blocking; the service's calls run on a separate worker pool. Bind first (so
// port 0 can be reported), then Serve or Start. Request bodies, passwords and tokens never reach
// the log.
class HttpApi {
public:
    explicit HttpApi(HttpApiOptions options);
    ~HttpApi();
    HttpApi(const HttpApi&) = delete;
    HttpApi& operator=(const HttpApi&) = delete;

    // Opens the listening socket (and loads the TLS certificate); false with `error` filled when it
    // cannot. Also raises the open-file limit to fit the connection cap where the system allows.
    bool Bind(std::string& error);
    int Port() const { return _port; }
    // "http://127.0.0.1:43567" or "https://[::1]:8443".
    std::string BaseUrl() const;

    // Answers requests for `service` until Stop(), on the calling thread and the other I/O threads.
    // The service must outlive this.
    bool Serve(BackendService& service);
    // Serves on a background thread; returns once requests are being accepted.
    bool Start(BackendService& service);
    // From any thread: stops accepting, closes idle and half-read connections, lets the requests
    // under way finish (closing what is left after the grace period), then Serve returns.
    void Stop();

private:
    class Server;

    HttpApiOptions _options;
    std::unique_ptr<Server> _server;
    int _port = -1;
    std::thread _background;
    std::atomic<bool> _stopRequested{false};
};

}  // namespace propwash::server
