#pragma once

#include <cstddef>
#include <ctime>
#include <string>

namespace propwash::server {

// How the HTTP API listens. Loopback unless told otherwise.
struct HttpApiOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: the system picks a free port (see HttpApi::Port)
    // Both set: HTTPS with this PEM certificate chain and key; both empty: plain HTTP.
    std::string tlsCertificateFile;
    std::string tlsPrivateKeyFile;
    // Worker threads. An idle keep-alive connection holds one until its timeout.
    unsigned threads = 32;
    std::size_t payloadMaxBytes = 4 * 1024 * 1024;  // a full update (1 MB of data) JSON-escaped fits
    std::time_t keepAliveTimeoutSeconds = 3;
    std::size_t keepAliveMaxRequests = 10000;
    // Connections the kernel completes before the server accepts them (capped by net.core.somaxconn).
    int listenBacklog = 1024;
    // Writes one operator log line per refused or failed request (method, path, status; no bodies).
    bool logFailedRequests = true;
};

}  // namespace propwash::server
