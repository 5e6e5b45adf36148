/*
 * Names the reason a request got no answer, using the httplib error, the elapsed time and, for
 * failed connections, a name lookup.
 */
#include "online/HttpTransportErrors.h"

#include <netdb.h>
#include <sys/socket.h>

namespace propwash::platform {

BackendError HttpTransportErrors::Classify(const Attempt& attempt) {
    // A timeout of 0 never counts as used up. With a limit of 10000 ms, failing after 10000 is a
    // timeout, after 9999 it is not.
    const bool tookWholeTimeout = attempt.timeout.count() > 0 && attempt.elapsed >= attempt.timeout;
    switch (attempt.error) {
        case httplib::Error::ConnectionTimeout:
            return BackendError::RequestTimeout();
        case httplib::Error::Connection:
            // Asked before the time check, so an unresolvable name is reported as such even when
            // the lookup used up the limit.
            if (attempt.hostResolves && !attempt.hostResolves()) return BackendError::CannotResolveHost();
            return tookWholeTimeout ? BackendError::RequestTimeout() : BackendError::FailedToReceiveData();
        case httplib::Error::Read:
        case httplib::Error::Write:
            // cpp-httplib reports a read or write that timed out as a plain Read/Write error.
            return tookWholeTimeout ? BackendError::RequestTimeout() : BackendError::FailedToReceiveData();
        default:
            return BackendError::FailedToReceiveData();
    }
}

bool HttpTransportErrors::HostResolves(const std::string& host) {
    addrinfo hints{};
    // Accepts IPv4 and IPv6 results alike.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found) freeaddrinfo(found);
    return status == 0;
}

}  // namespace propwash::platform
