#pragma once

#include <optional>
#include <string>

namespace propwash::platform {

// Where the HTTP backend client connects, parsed from a configured server URL such as
// "https://backend.example.com", "http://127.0.0.1:8080" or "https://host/propwash" (a path prefix).
// Plain http is accepted only for loopback hosts (a literal 127.0.0.0/8 or ::1 address, or exactly the
// name localhost): anything else must be https, and https always checks the server's certificate and
// host name.
struct ServerEndpoint {
    bool secure = false;     // https
    std::string host;        // without brackets for IPv6 ("::1")
    int port = 0;
    std::string pathPrefix;  // "" or "/prefix" without a trailing slash

    // Returns the endpoint, or nullopt with a reason in *error for a malformed or disallowed URL.
    static std::optional<ServerEndpoint> Parse(const std::string& url, std::string* error);
    static bool IsLoopbackHost(const std::string& host);

    // "scheme://host:port" for logs (never holds a secret).
    std::string Describe() const;
};

}  // namespace propwash::platform
