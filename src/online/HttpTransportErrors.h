#pragma once

#include <chrono>
#include <functional>

#include <httplib.h>

#include "online/BackendError.h"

namespace propwash::platform {

// Turns a request that got no server answer into one of the three texts the game reads as "the network
// is unusable" (and then lets the player fly offline for up to 10 days):
//   "Cannot resolve destination host": the host name does not resolve;
//   "Request timeout": connecting, sending or waiting for the answer took the whole allowed time;
//   "Failed to receive data": everything else that leaves us without an answer: connection refused or
//   reset, TLS handshake or certificate failure (typically a captive portal or an intercepting proxy,
//   nothing we may talk to), an unreadable answer.
// Every failure must land on one of the three: any other text would lock the player on the login screen
// although the game allows offline play. No data is ever exchanged over an unverified connection.
class HttpTransportErrors {
public:
    struct Attempt {
        httplib::Error error = httplib::Error::Unknown;
        std::chrono::milliseconds elapsed{0};
        std::chrono::milliseconds timeout{0};  // the limit of the phase that failed
        std::function<bool()> hostResolves;    // asked only for a failed connection
    };

    static BackendError Classify(const Attempt& attempt);
    // Whether a name resolves at all (getaddrinfo); literal addresses always do.
    static bool HostResolves(const std::string& host);
};

}  // namespace propwash::platform
