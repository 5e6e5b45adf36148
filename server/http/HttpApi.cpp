#include "server/http/HttpApi.h"

#include <sys/resource.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/error.hpp>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "server/core/CoreBudget.h"
#include "server/http/ApiRoutes.h"
#include "server/http/BodyMemoryBudget.h"
#include "server/http/ConnectionLimits.h"
#include "server/http/CorsPolicy.h"
#include "server/http/FailedRequestLog.h"
#include "server/http/HttpMetrics.h"
#include "server/http/MetricsEndpoint.h"
#include "server/http/HttpConnectionShared.h"
#include "server/http/PlainHttpConnections.h"
#include "server/http/TlsHttpConnections.h"
#include "server/http/IpRange.h"
#include "server/http/TrustedProxies.h"
#include "shared/Log.h"

namespace propwash::server {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

// Room for the database, the log and the listening socket besides the connections.
constexpr rlim_t kSpareFiles = 1024;

// Raises only the soft limit, and no further than the hard one. For 20,000 connections 21,024
// files are wanted: with a hard limit of 4,096 the soft limit becomes 4,096 and the warning is
// logged. Failure here does not stop the server from binding.
void RaiseOpenFileLimit(std::size_t connections) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const rlim_t wanted = static_cast<rlim_t>(connections) + kSpareFiles;
    if (limit.rlim_cur >= wanted) return;
    const rlim_t raised = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    limit.rlim_cur = raised;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0 || raised < wanted) {
        Log::Warning("open-file limit " + std::to_string(raised) + " leaves less room than " +
                     std::to_string(connections) + " connections need; accepting beyond it will fail");
    }
}

// The metrics path is added by hand because its endpoint is served beside ApiRoutes, yet its
// answers are recorded like the others.
std::vector<std::string> MetricLabels() {
    std::vector<std::string> labels = ApiRoutes::Paths();
    labels.emplace_back(MetricsEndpoint::kPath);
    return labels;
}

// One I/O thread per core the process may use (under taskset or a container's quota that is
// fewer than the machine has); --io-threads overrides.
unsigned IoThreadCount(unsigned configured, std::string& reason) {
    if (configured > 0) {
        reason = "--io-threads";
        return configured;
    }
    const CoreBudget::Reading budget = CoreBudget::Read();
    reason = std::to_string(budget.cores) + " usable cores (" + budget.source + ")";
    return budget.cores;
}

}  // namespace

// The listening socket, the I/O and worker threads and the open connections of one HttpApi.
class HttpApi::Server {
public:
    explicit Server(const HttpApiOptions& options)
        : _options(options), _limits(options.maxConnections, options.maxConnectionsPerAddress) {}

    // Has to run before Serve, since Open and the connections read the proxy list without a lock.
    bool Configure(std::string& error) { return TrustedProxies::Parse(_options.trustedProxies, _proxies, error); }

    ~Server() {
        // Connections still queued in the I/O context die with it and report back; nothing else
        // may be touched by then.
        _tearingDown = true;
    }

    bool Bind(std::string& error, int& port) {
        // Certificate trouble is reported before a socket is opened.
        if (!SetUpTls(error)) return false;
        beast::error_code ec;
        // Takes only a literal address and resolves no names, so "localhost" is refused here.
        const net::ip::address address = net::ip::make_address(_options.host, ec);
        if (ec) {
            error = "cannot listen on " + _options.host + ": not an IP address";
            return false;
        }
        const tcp::endpoint endpoint(address, static_cast<unsigned short>(_options.port));
        // Each step below runs only if the ones before it succeeded, so ec still holds the first
        // failure when it is checked.
        _acceptor.open(endpoint.protocol(), ec);
        // SO_REUSEADDR only, so a restart can bind at once while old connections linger; never
        // SO_REUSEPORT, which would let a second server share the port (and its players).
        if (!ec) _acceptor.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) _acceptor.bind(endpoint, ec);
        // A backlog of 1,024: a burst of players connecting at once (every game reconnecting after a
        // restart) must not have handshakes dropped, which costs them a one-second retransmission.
        if (!ec) _acceptor.listen(_options.listenBacklog, ec);
        if (ec) {
            error = "cannot listen on " + _options.host + ":" + std::to_string(_options.port) + ": " + ec.message();
            return false;
        }
        // Read back from the socket because a configured port of 0 is replaced by the one the
        // system picked.
        port = _acceptor.local_endpoint().port();
        RaiseOpenFileLimit(_options.maxConnections);
        return true;
    }

    bool Serve(BackendService& service, const std::atomic<bool>& stopRequested) {
        _routes = std::make_unique<ApiRoutes>(service, _options.payloadMaxBytes);
        // The workers wait on group commits, so their number does not follow the cores.
        const unsigned workerCount = std::max(1u, _options.threads);
        _workers = std::make_unique<net::thread_pool>(workerCount);
        _metricsEndpoint = std::make_unique<MetricsEndpoint>(_metrics, service, _options.metricsToken);
        _shared.emplace(HttpConnectionShared{_options, *_routes, _cors, *_workers, _failedRequests, _proxies, _limits,
                                             _bodyMemory,
                                             _metrics, *_metricsEndpoint,
                                             [this](std::uint64_t id, const std::string& countedAs) {
                                                 Forget(id, countedAs);
                                             }});
        std::string reason;
        const unsigned count = IoThreadCount(_options.ioThreads, reason);
        _metrics.SetThreads(count, workerCount);
        Log::Info("threads: " + std::to_string(count) + " I/O (" + reason + "), " + std::to_string(workerCount) +
                  " workers");
        // Each I/O thread runs a context of its own, and a connection stays on the one it was
        // accepted into: its handlers never run at once, so it needs no strand, and the threads do
        // not share one queue and its lock. The first context also holds the acceptor and timers.
        _guard.emplace(net::make_work_guard(_io));
        for (unsigned i = 1; i < count; ++i) {
            _moreContexts.push_back(std::make_unique<net::io_context>(1));
            _moreGuards.emplace_back(net::make_work_guard(*_moreContexts.back()));
        }
        Accept();
        _serving = true;
        if (stopRequested) Stop();
        std::vector<std::thread> ioThreads;
        for (auto& context : _moreContexts) ioThreads.emplace_back([&context] { context->run(); });
        _io.run();
        for (std::thread& thread : ioThreads) thread.join();
        _workers->join();
        return true;
    }

    bool Serving() const { return _serving; }

    void Stop() {
        net::post(_io, [this] { BeginStop(); });
    }

private:
    // Leaves _tls empty when neither file is set, which is how Open knows to speak plain HTTP. One
    // file without the other is an error rather than a silent fall back to HTTP.
    bool SetUpTls(std::string& error) {
        const bool wanted = !_options.tlsCertificateFile.empty() || !_options.tlsPrivateKeyFile.empty();
        if (!wanted) return true;
        if (_options.tlsCertificateFile.empty() || _options.tlsPrivateKeyFile.empty()) {
            error = "TLS needs both a certificate and a key";
            return false;
        }
        _tls.emplace(net::ssl::context::tls_server);
        // With these versions switched off, TLS 1.2 is the oldest that can be negotiated.
        _tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                          net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1);
        beast::error_code ec;
        _tls->use_certificate_chain_file(_options.tlsCertificateFile, ec);
        if (!ec) _tls->use_private_key_file(_options.tlsPrivateKeyFile, net::ssl::context::pem, ec);
        if (ec) {
            error = "cannot load the TLS certificate or key: " + ec.message();
            return false;
        }
        return true;
    }

    void Accept() {
        _acceptor.async_accept(NextContext(), [this](beast::error_code ec, tcp::socket socket) {
            if (_stopping) return;
            if (ec) return AcceptAgainSoon(ec);
            Open(std::move(socket));
            Accept();
        });
    }

    // The I/O contexts take new connections in turn.
    net::io_context& NextContext() {
        const std::size_t turn = _nextContext++ % (_moreContexts.size() + 1);
        return turn == 0 ? _io : *_moreContexts[turn - 1];
    }

    // Out of file descriptors (or a like failure): wait a moment instead of spinning on it.
    void AcceptAgainSoon(beast::error_code ec) {
        // Closing the acceptor ends the pending accept this way, so there is nothing to retry.
        if (ec == net::error::operation_aborted) return;
        Log::Warning("accepting a connection failed: " + ec.message());
        _acceptPause.expires_after(std::chrono::milliseconds(50));
        _acceptPause.async_wait([this](beast::error_code waited) {
            if (!waited && !_stopping) Accept();
        });
    }

    void Open(tcp::socket socket) {
        beast::error_code ec;
        const tcp::endpoint peer = socket.remote_endpoint(ec);
        if (ec) return;
        const net::ip::address peerAddress = IpRange::Canonical(peer.address());
        const std::string address = peerAddress.to_string();
        const bool fromProxy = _proxies.Trusts(peerAddress);
        if (!(fromProxy ? _limits.TryOpenForProxy() : _limits.TryOpen(address))) {
            _failedRequests.Note(address, "connection refused: too many open connections from " + address);
            socket.close(ec);
            return;
        }
        // Without TCP_NODELAY on both ends Nagle and delayed ACKs add about 40 ms to every call.
        socket.set_option(tcp::no_delay(true), ec);
        const std::uint64_t id = ++_lastId;
        std::shared_ptr<HttpConnectionControl> connection =
            _tls ? TlsHttpConnections::Make(std::move(socket), *_tls, peerAddress, fromProxy, id, *_shared)
                 : PlainHttpConnections::Make(std::move(socket), peerAddress, fromProxy, id, *_shared);
        Remember(id, connection);
        connection->Run();
    }

    // The map holds weak pointers, so it does not keep a connection alive; the connection's own
    // pending handlers do that.
    void Remember(std::uint64_t id, const std::shared_ptr<HttpConnectionControl>& connection) {
        std::lock_guard lock(_connectionsMutex);
        _connections.emplace(id, connection);
    }

    // Runs from the connection's destructor, on whichever thread drops the last reference, so the
    // map needs the lock. The last connection to go during a stop triggers Finish, posted so that
    // it runs on the loop.
    void Forget(std::uint64_t id, const std::string& countedAs) {
        _limits.Close(countedAs);
        if (_tearingDown) return;
        bool drained = false;
        {
            std::lock_guard lock(_connectionsMutex);
            _connections.erase(id);
            drained = _stopping && _connections.empty();
        }
        if (drained) net::post(_io, [this] { Finish(); });
    }

    std::vector<std::shared_ptr<HttpConnectionControl>> OpenConnections() {
        std::vector<std::shared_ptr<HttpConnectionControl>> open;
        std::lock_guard lock(_connectionsMutex);
        for (const auto& [id, weak] : _connections) {
            // lock() gives null for a connection being destroyed whose Forget has not erased it
            // yet. The strong pointers move into the returned list so that none is released under
            // the mutex: dropping the last one would call Forget, which takes the same mutex.
            if (auto connection = weak.lock()) open.push_back(std::move(connection));
        }
        return open;
    }

    void BeginStop() {
        if (_stopping.exchange(true)) return;
        beast::error_code ignored;
        _acceptor.close(ignored);
        _acceptPause.cancel();
        for (const auto& connection : OpenConnections()) connection->BeginStop();
        _grace.expires_after(_options.stopGrace);
        _grace.async_wait([this](beast::error_code ec) {
            if (ec) return;
            Log::Warning("stopping: closing connections whose requests did not finish in time");
            for (const auto& connection : OpenConnections()) connection->ForceClose();
            // A call stuck in the service must not hold the process: leave it behind.
            for (auto& context : _moreContexts) context->stop();
            _io.stop();
        });
        bool drained = false;
        {
            std::lock_guard lock(_connectionsMutex);
            drained = _connections.empty();
        }
        if (drained) Finish();
    }

    // Every connection is gone: let the I/O threads run out of work and return.
    void Finish() {
        _grace.cancel();
        _guard.reset();
        _moreGuards.clear();
    }

    const HttpApiOptions& _options;
    ConnectionLimits _limits;
    BodyMemoryBudget _bodyMemory{_options.bodyMemoryBytes};
    FailedRequestLog _failedRequests;
    TrustedProxies _proxies;
    HttpMetrics _metrics{MetricLabels()};
    std::unique_ptr<MetricsEndpoint> _metricsEndpoint;
    std::mutex _connectionsMutex;
    std::unordered_map<std::uint64_t, std::weak_ptr<HttpConnectionControl>> _connections;
    std::unique_ptr<ApiRoutes> _routes;
    CorsPolicy _cors{_options.corsOrigin};
    std::optional<net::ssl::context> _tls;
    std::optional<HttpConnectionShared> _shared;
    net::io_context _io;
    tcp::acceptor _acceptor{_io};
    net::steady_timer _acceptPause{_io};
    net::steady_timer _grace{_io};
    std::optional<net::executor_work_guard<net::io_context::executor_type>> _guard;
    // The other I/O threads' contexts (destroyed before the first, with the connections they hold).
    std::vector<std::unique_ptr<net::io_context>> _moreContexts;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> _moreGuards;
    std::size_t _nextContext = 0;  // only the acceptor's handler uses it
    std::unique_ptr<net::thread_pool> _workers;
    std::atomic<std::uint64_t> _lastId{0};
    std::atomic<bool> _stopping{false};
    std::atomic<bool> _serving{false};
    std::atomic<bool> _tearingDown{false};
};

HttpApi::HttpApi(HttpApiOptions options) : _options(std::move(options)) {}

// A thread begun by Start is joined here, since destroying a joinable std::thread ends the
// process. A caller's own Serve is not waited for and must have returned.
HttpApi::~HttpApi() {
    Stop();
    if (_background.joinable()) _background.join();
}

bool HttpApi::Bind(std::string& error) {
    _server = std::make_unique<Server>(_options);
    if (!_server->Configure(error) || !_server->Bind(error, _port)) {
        // Without a server, Serve and Start return false until a later Bind succeeds.
        _server.reset();
        _port = -1;
        return false;
    }
    return true;
}

std::string HttpApi::BaseUrl() const {
    // The certificate alone decides, because Bind refuses a certificate without a key.
    const bool tls = !_options.tlsCertificateFile.empty();
    const bool ipv6 = _options.host.find(':') != std::string::npos;
    const std::string host = ipv6 ? "[" + _options.host + "]" : _options.host;
    return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(_port);
}

bool HttpApi::Serve(BackendService& service) {
    if (!_server) return false;
    return _server->Serve(service, _stopRequested);
}

bool HttpApi::Start(BackendService& service) {
    if (!_server || _background.joinable()) return false;
    // The service is captured by reference, so it must live until this thread is joined.
    _background = std::thread([this, &service] { Serve(service); });
    // The socket listens since Bind: connections made now wait in its backlog until the loop runs.
    return true;
}

void HttpApi::Stop() {
    // A Stop before Serve has set up is seen by Serve itself; one after is posted to the loop.
    _stopRequested = true;
    // The flag is never cleared, so a Serve that begins after a Stop shuts down again at once.
    if (_server && _server->Serving()) _server->Stop();
}

}  // namespace propwash::server
