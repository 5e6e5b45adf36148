#pragma once

#include <string>

namespace propwash::server {

// One HTTP request as the routes need it, without sockets: filled by the connection from the
// request line and headers, and the body once it has been read.
struct ApiRequest {
    std::string method;         // "GET", "POST"
    std::string path;           // the target before any '?', as sent (not URL-decoded)
    std::string query;          // after the '?', as sent
    std::string authorization;  // the Authorization header, empty when absent
    std::string contentType;
    std::string origin;         // the Origin header a browser sends, empty when absent
    std::string body;
    std::string clientAddress;  // the TCP peer
};

}  // namespace propwash::server
