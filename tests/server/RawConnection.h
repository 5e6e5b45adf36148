#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace propwash::server::testing {

// A bare TCP connection to a server on loopback, for requests no well-behaved client sends.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return _connected; }
    // False once the server has closed the connection.
    bool Send(std::string_view bytes);
    // Everything the server sends until it closes the connection or `timeout` passes.
    std::string ReadUntilClosed(std::chrono::milliseconds timeout);
    // The first answer's status line and headers (and whatever of the body came with them).
    std::string ReadAnswer(std::chrono::milliseconds timeout);
    bool ClosedByServer() const { return _closed; }

private:
    int _fd = -1;
    bool _connected = false;
    bool _closed = false;
};

// The status code of an answer's status line; 0 when there is none.
int StatusOf(const std::string& answer);

}  // namespace propwash::server::testing
