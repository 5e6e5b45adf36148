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
    // The code of an error answer, for metrics and logs ("ServiceBusy" for a ServiceUnavailable
    // refusal for want of body memory, which is no storage failure); empty otherwise.
    std::string errorCode;
};

}  // namespace propwash::server
