#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "online/BackendError.h"
#include "online/HttpBackendSettings.h"
#include "online/RequestCancel.h"
#include "online/ServerEndpoint.h"

namespace propwash::platform {

// How a request reaches propwash-server: one POST of a JSON body, answered with the status and body,
// or with the error the game reads as "the network is unusable" when no answer came. Natively
// cpp-httplib over kept-alive connections, answering before Post returns (on a worker thread); in a
// browser page the browser's own asynchronous fetch, answering later from the page's event loop.
class HttpTransport {
public:
    struct Answer {
        int status = 0;
        std::string body;
    };
    using Outcome = std::variant<Answer, BackendError>;
    struct Request {
        std::string route;  // "/v1/..." under the endpoint's path prefix
        std::string token;  // "" for none
        std::string jsonBody;
        // The request should still reach the server when the page closes right after it was sent.
        bool outlivesPage = false;
    };

    virtual ~HttpTransport() = default;
    // onAnswer runs exactly once, also when the request was cancelled (then with a transport error).
    // Safe from several threads.
    virtual void Post(Request request, std::shared_ptr<RequestCancel> cancel,
                      std::function<void(Outcome)> onAnswer) = 0;
    virtual bool IsReachable() const = 0;

    // The transport of this build for that server.
    static std::unique_ptr<HttpTransport> For(ServerEndpoint endpoint, HttpBackendSettings settings);
};

}  // namespace propwash::platform
