#pragma once

#include <string>
#include <utility>
#include <vector>

namespace propwash::server {

// One HTTP answer: status, content type, extra headers and body. Every answer also carries
// Cache-Control: no-store, added by the connection.
struct ApiResponse {
    int status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string errorCode;  // the code of an error answer, for metrics and logs; empty otherwise
};

}  // namespace propwash::server
