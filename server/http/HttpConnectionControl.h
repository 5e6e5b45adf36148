#pragma once

namespace propwash::server {

// What the server does to its open connections when it stops, whatever their transport.
class HttpConnectionControl {
public:
    virtual ~HttpConnectionControl() = default;
    // Closes the connection unless a request of it is under way; that one is answered, then closed.
    virtual void BeginStop() = 0;
    // Closes the connection now.
    virtual void ForceClose() = 0;
};

}  // namespace propwash::server
