#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include <httplib.h>

#include "online/HttpTransport.h"

namespace propwash::platform {

// propwash-server over cpp-httplib. Each worker thread borrows its own connection (kept alive
// between requests); https connections always verify the certificate and the host name. Post answers
// before it returns; a cancelled request has its connection shut, which ends the wait at once.
class HttplibTransport : public HttpTransport {
public:
    HttplibTransport(ServerEndpoint endpoint, HttpBackendSettings settings);
    ~HttplibTransport() override;

    void Post(Request request, std::shared_ptr<RequestCancel> cancel, std::function<void(Outcome)> onAnswer) override;
    // The device has a network interface fit for the server (loopback for a local server) and the
    // latest request did not fail in transport.
    bool IsReachable() const override;

private:
    Outcome Exchange(const Request& request, RequestCancel& cancel);
    BackendError TransportFailure(httplib::Error error, std::chrono::milliseconds elapsed) const;
    std::unique_ptr<httplib::ClientImpl> BorrowConnection();
    void ReturnConnection(std::unique_ptr<httplib::ClientImpl> connection);
    std::unique_ptr<httplib::ClientImpl> OpenConnection() const;

    ServerEndpoint _endpoint;
    HttpBackendSettings _settings;
    std::mutex _poolMutex;
    std::vector<std::unique_ptr<httplib::ClientImpl>> _idleConnections;
    std::atomic<bool> _lastTransportOk{true};
};

}  // namespace propwash::platform
