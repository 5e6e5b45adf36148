#pragma once

#include <chrono>
#include <string>

namespace propwash::platform {

// How the HTTP backend client reaches propwash-server.
struct HttpBackendSettings {
    std::string caCertificatePath;  // extra trusted CA file (PEM) for a self-hosted server; "" = system store
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds readTimeout{10000};   // per read: a server silent this long is a timeout
    std::chrono::milliseconds writeTimeout{10000};
    // The whole call, connecting to the last byte of the answer: later it is cut off and fails as a
    // "Request timeout", whatever the server still sends.
    std::chrono::milliseconds callDeadline{10000};
    int workerThreads = 4;  // requests in flight at once
};

}  // namespace propwash::platform
