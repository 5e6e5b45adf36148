#pragma once

namespace propwash::server {

// What the server does to its open connections, whatever their transport.
class HttpConnectionControl {
public:
    virtual ~HttpConnectionControl() = default;
    // Serves the connection until it ends (returns at once; the work runs on the I/O threads).
    virtual void Run() = 0;
    // When the server stops: closes the connection unless a request of it is under way; that one is answered, then closed.
    virtual void BeginStop() = 0;
    // Closes the connection now.
    virtual void ForceClose() = 0;
};

}  // namespace propwash::server
