/*
 * Sends each request as one blocking POST over a connection from a pool of idle ones and turns the
 * result into an answer or a transport error. Exchange drives this: it borrows a connection,
 * registers a canceller, posts, withdraws the canceller and only then judges the result. A
 * connection goes back to the pool only after it delivered an answer; otherwise it is destroyed.
 * Threads share the pool, guarded by a mutex, and an atomic flag for how the latest finished
 * request went, which IsReachable reads.
 */
#include "online/HttplibTransport.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <utility>

#include "online/HttpTransportErrors.h"
#include "shared/Log.h"

namespace propwash::platform {
namespace {

bool HasUsableNonLoopbackInterface() {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return true;  // cannot tell: let the request decide
    bool usable = false;
    for (const ifaddrs* it = interfaces; it && !usable; it = it->ifa_next) {
        // The system lists an interface without an address with a null ifa_addr, so this test must
        // come before sa_family is read.
        if (!it->ifa_addr) continue;
        const int family = it->ifa_addr->sa_family;
        const unsigned flags = it->ifa_flags;
        usable = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
                 !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(interfaces);
    return usable;
}

}  // namespace

std::unique_ptr<HttpTransport> HttpTransport::For(ServerEndpoint endpoint, HttpBackendSettings settings) {
    return std::make_unique<HttplibTransport>(std::move(endpoint), std::move(settings));
}

HttplibTransport::HttplibTransport(ServerEndpoint endpoint, HttpBackendSettings settings)
    : _endpoint(std::move(endpoint)), _settings(std::move(settings)) {}

HttplibTransport::~HttplibTransport() = default;

bool HttplibTransport::IsReachable() const {
    // One transport failure keeps this false until some request gets an answer, whatever the
    // interfaces look like.
    if (!_lastTransportOk.load()) return false;
    // A loopback server needs no network, so the interfaces are not examined for it.
    return ServerEndpoint::IsLoopbackHost(_endpoint.host) || HasUsableNonLoopbackInterface();
}

void HttplibTransport::Post(Request request, std::shared_ptr<RequestCancel> cancel,
                            std::function<void(Outcome)> onAnswer) {
    // Blocks the calling thread for the whole exchange, then runs onAnswer on that same thread.
    onAnswer(Exchange(request, *cancel));
}

HttpTransport::Outcome HttplibTransport::Exchange(const Request& request, RequestCancel& cancel) {
    httplib::Headers headers;
    if (!request.token.empty()) headers.emplace("Authorization", "Bearer " + request.token);

    auto connection = BorrowConnection();
    // stop() only shuts the socket, the one thing safe while another thread is inside the request.
    cancel.SetCanceller([raw = connection.get()] { raw->stop(); });
    const auto started = std::chrono::steady_clock::now();
    httplib::Result result = connection->Post((_endpoint.pathPrefix + request.route).c_str(), headers,
                                              request.jsonBody, "application/json");
    // Must come before the connection is destroyed or pooled, because the canceller holds a raw
    // pointer to it. Cancel runs the canceller under the lock that Withdraw takes, so once this
    // returns the pointer is no longer used.
    cancel.Withdraw();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // Checked before the result: a cancelled request counts as timed out even if an answer came
    // in, since its socket may already be shut.
    if (cancel.Cancelled()) {
        Log::Warning("backend: " + request.route + " to " + _endpoint.Describe() + " cut off at its deadline");
        _lastTransportOk = false;
        return BackendError::RequestTimeout();  // the connection was shut: never reused
    }
    if (!result) {
        const httplib::Error error = result.error();
        // A connection that failed may hold a broken socket: do not hand it to the next request.
        connection.reset();
        _lastTransportOk = false;
        BackendError failure = TransportFailure(error, elapsed);
        Log::Warning("backend: " + request.route + " to " + _endpoint.Describe() + " failed (" +
                     httplib::to_string(error) + "): " + failure.message);
        return failure;
    }
    ReturnConnection(std::move(connection));
    // Any HTTP status counts as an answer, so a 500 also marks the transport as working.
    _lastTransportOk = true;
    return Answer{result->status, result->body};
}

// Pairs the elapsed time with the limit of the phase that failed. With the default settings a
// failed connect is measured against 5000 ms and a failed write or read against 10000 ms.
BackendError HttplibTransport::TransportFailure(httplib::Error error, std::chrono::milliseconds elapsed) const {
    HttpTransportErrors::Attempt attempt;
    attempt.error = error;
    attempt.elapsed = elapsed;
    switch (error) {
        case httplib::Error::Connection: attempt.timeout = _settings.connectTimeout; break;
        case httplib::Error::Write: attempt.timeout = _settings.writeTimeout; break;
        default: attempt.timeout = _settings.readTimeout; break;
    }
    // The lambda owns a copy of the host name, so it does not depend on this object, and the
    // lookup costs nothing unless it is called.
    const std::string host = _endpoint.host;
    attempt.hostResolves = [host] { return HttpTransportErrors::HostResolves(host); };
    return HttpTransportErrors::Classify(attempt);
}

// Takes the most recently returned connection. A new one is opened only when none is idle, so the
// pool never holds more connections than were once in use together.
std::unique_ptr<httplib::ClientImpl> HttplibTransport::BorrowConnection() {
    {
        std::lock_guard lock(_poolMutex);
        if (!_idleConnections.empty()) {
            auto connection = std::move(_idleConnections.back());
            _idleConnections.pop_back();
            return connection;
        }
    }
    // Runs after the lock is released, so other threads can use the pool while a client is built.
    return OpenConnection();
}

void HttplibTransport::ReturnConnection(std::unique_ptr<httplib::ClientImpl> connection) {
    std::lock_guard lock(_poolMutex);
    _idleConnections.push_back(std::move(connection));
}

std::unique_ptr<httplib::ClientImpl> HttplibTransport::OpenConnection() const {
    std::unique_ptr<httplib::ClientImpl> connection;
    // SSLClient derives from ClientImpl, so both kinds fit the same pool and share the settings
    // below.
    if (_endpoint.secure) {
        auto secure = std::make_unique<httplib::SSLClient>(_endpoint.host, _endpoint.port);
        secure->enable_server_certificate_verification(true);
        if (!_settings.caCertificatePath.empty()) secure->set_ca_cert_path(_settings.caCertificatePath.c_str());
        connection = std::move(secure);
    } else {
        connection = std::make_unique<httplib::ClientImpl>(_endpoint.host, _endpoint.port);
    }
    connection->set_connection_timeout(_settings.connectTimeout);
    connection->set_read_timeout(_settings.readTimeout);
    connection->set_write_timeout(_settings.writeTimeout);
    connection->set_tcp_nodelay(true);
    // Without this each request would close its connection and pooling would gain nothing.
    connection->set_keep_alive(true);
    return connection;
}

}  // namespace propwash::platform
