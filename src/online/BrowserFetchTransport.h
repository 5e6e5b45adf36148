#pragma once

#include <map>

#include "online/HttpTransport.h"

namespace propwash::platform {

// propwash-server through the browser's own HTTP stack (its TLS, proxies and certificate checks),
// from a page whose origin the server allows (propwash-server --cors-origin). A request is the
// browser's asynchronous fetch: Post returns at once and the answer comes from the page's event loop
// between frames, so no frame ever waits for the network. A cancelled request is aborted (its
// AbortController), which ends it as no answer. Saves go out with keepalive, so one sent just before
// the tab closes still reaches the server.
class BrowserFetchTransport : public HttpTransport {
public:
    BrowserFetchTransport(ServerEndpoint endpoint, HttpBackendSettings settings);
    ~BrowserFetchTransport() override;

    void Post(Request request, std::shared_ptr<RequestCancel> cancel, std::function<void(Outcome)> onAnswer) override;
    // The browser thinks it is online and the latest request got an answer.
    bool IsReachable() const override;

    // "scheme://host:port/prefix" that routes are appended to.
    static std::string BaseUrl(const ServerEndpoint& endpoint);

    // The page's fetch ended (status 0: no answer); `body` is malloc'ed and freed here.
    static void Answered(int fetch, int status, char* body);

private:
    struct Pending {
        BrowserFetchTransport* transport;
        std::string route;
        std::shared_ptr<RequestCancel> cancel;
        std::function<void(Outcome)> onAnswer;
    };
    static std::map<int, Pending>& PendingFetches();
    void Finish(Pending pending, int status, std::string body);

    ServerEndpoint _endpoint;
    HttpBackendSettings _settings;
    std::string _baseUrl;
    bool _lastTransportOk = true;
};

}  // namespace propwash::platform
