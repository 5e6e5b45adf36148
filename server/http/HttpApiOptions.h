#pragma once

#include <chrono>
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace propwash::server {

// How the HTTP API listens. Loopback unless told otherwise.
struct HttpApiOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: the system picks a free port (see HttpApi::Port)
    // Both set: HTTPS with this PEM certificate chain and key; both empty: plain HTTP.
    std::string tlsCertificateFile;
    std::string tlsPrivateKeyFile;
    // Threads that read and write sockets and never wait; 0: one per core this process may use.
    unsigned ioThreads = 0;
    // Threads for the service's calls (Argon2id, waiting for a group commit). Sized for waiting: a
    // call that waits for its commit holds one, and a commit gathers the writes of all of them.
    unsigned threads = 64;
    std::size_t payloadMaxBytes = 4 * 1024 * 1024;  // a full update (1 MB of data) JSON-escaped fits
    // Request bodies held at once by all connections together; a body that does not fit beside the
    // others is answered 503 before it is read. 10 KB saves of 10,000 players at once take 100 MB.
    std::size_t bodyMemoryBytes = 128 * 1024 * 1024;
    // How long a keep-alive connection may wait for its next request.
    std::time_t keepAliveTimeoutSeconds = 30;
    std::size_t keepAliveMaxRequests = 10000;
    // The request line and headers together, and how many header fields.
    std::size_t headerMaxBytes = 16 * 1024;
    std::size_t headerMaxCount = 100;
    // Deadlines for a whole request's headers (from its first byte), for its whole body, and for
    // writing a whole answer; none restarts when a byte arrives.
    std::chrono::milliseconds headerDeadline{10000};
    std::chrono::milliseconds bodyDeadline{30000};
    std::chrono::milliseconds writeDeadline{30000};
    // Connections open at once, in all and from one address; beyond them a new one is closed at once.
    std::size_t maxConnections = 20000;
    std::size_t maxConnectionsPerAddress = 256;
    // On Stop: how long requests under way may take before their connections are closed anyway.
    std::chrono::milliseconds stopGrace{5000};
    // Connections the kernel completes before the server accepts them (capped by net.core.somaxconn).
    int listenBacklog = 1024;
    // Writes one operator log line per refused or failed request (method, path, status; no bodies).
    bool logFailedRequests = true;
    // The one page origin ("https://game.example", no path) whose scripts may call the /v1/ routes
    // from a browser; empty: none (browsers then refuse every cross-origin call).
    std::string corsOrigin;
    // Reverse proxies or load balancers (CIDR blocks or addresses) whose X-Forwarded-For, or PROXY
    // header, names the client that per-address limits and log lines count; empty: none, the TCP
    // peer is the client.
    std::vector<std::string> trustedProxies;
    // Every connection from a trusted proxy starts with a PROXY protocol header (version 1 or 2); one
    // that does not is closed. Without it a PROXY header is refused from anyone.
    bool proxyProtocol = false;
    // Lets a client off loopback read GET /metrics with `Authorization: Bearer <token>`; empty: only
    // loopback may. Never logged.
    std::string metricsToken;
};

}  // namespace propwash::server
