#pragma once

#include <memory>
#include <string>
#include <variant>

#include "online/BackendError.h"
#include "online/HttpBackendSettings.h"
#include "online/ServerEndpoint.h"

namespace propwash::platform {

// How a request reaches propwash-server: one POST of a JSON body, answered with the status and body,
// or with the error the game reads as "the network is unusable" when no answer came. Natively
// cpp-httplib over kept-alive connections; in a browser page, the browser's own HTTP stack.
class HttpTransport {
public:
    struct Answer {
        int status = 0;
        std::string body;
    };

    virtual ~HttpTransport() = default;
    // route: "/v1/..." under the endpoint's path prefix; token: "" for none. Safe from several threads.
    virtual std::variant<Answer, BackendError> Post(const std::string& route, const std::string& token,
                                                    const std::string& jsonBody) = 0;
    virtual bool IsReachable() const = 0;

    // The transport of this build for that server.
    static std::unique_ptr<HttpTransport> For(ServerEndpoint endpoint, HttpBackendSettings settings);
};

}  // namespace propwash::platform
