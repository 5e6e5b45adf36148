/*
 * Talks to a server on loopback in raw bytes, with no HTTP client in between to tidy the request.
 * The constructor connects at once and records the outcome in a flag instead of throwing, so a
 * test checks it before sending. Both readers poll against a fixed deadline and return whatever
 * has arrived when it passes, and both mark the connection closed when recv() brings no bytes.
 */
#include "tests/server/RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

namespace propwash::server::testing {

using std::chrono::milliseconds;

RawConnection::RawConnection(int port) {
    _fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    int yes = 1;
    ::setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
}

RawConnection::~RawConnection() { ::close(_fd); }

bool RawConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE could end the whole test process.
        const ssize_t sent = ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        // The kernel may take only part of the bytes, so the rest goes round again.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string RawConnection::ReadUntilClosed(milliseconds timeout) {
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Computed afresh on each pass, so a server that trickles bytes cannot stretch the wait
        // beyond `timeout`.
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return received;
        pollfd poll{_fd, POLLIN, 0};
        if (::poll(&poll, 1, static_cast<int>(left.count())) <= 0) return received;
        char chunk[4096];
        const ssize_t got = ::recv(_fd, chunk, sizeof(chunk), 0);
        // Zero is an orderly close and a negative result an error such as a reset; both count as
        // closed.
        if (got <= 0) {
            _closed = true;
            return received;
        }
        received.append(chunk, static_cast<std::size_t>(got));
    }
}

std::string RawConnection::ReadAnswer(milliseconds timeout) {
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The whole buffer is searched, so a blank line split between two chunks is still found.
    while (received.find("\r\n\r\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd poll{_fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&poll, 1, static_cast<int>(left.count())) <= 0) break;
        char chunk[4096];
        const ssize_t got = ::recv(_fd, chunk, sizeof(chunk), 0);
        if (got <= 0) {
            _closed = true;
            break;
        }
        received.append(chunk, static_cast<std::size_t>(got));
    }
    return received;
}

int StatusOf(const std::string& answer) {
    std::smatch match;
    if (!std::regex_search(answer, match, std::regex(R"(^HTTP/1\.1 (\d{3}))"))) return 0;
    return std::stoi(match[1]);
}

}  // namespace propwash::server::testing
