#pragma once

#include "online/HttpTransport.h"

namespace propwash::platform {

// propwash-server through the browser's own HTTP stack (its TLS, proxies and certificate checks),
// from a page whose origin the server allows (propwash-server --cors-origin). A page has no threads,
// so a request is a synchronous XMLHttpRequest run from the main loop's queue: the frame that runs it
// waits for the answer. Browsers allow no timeout on such requests; a server that never answers
// holds the page until the browser gives up.
class BrowserFetchTransport : public HttpTransport {
public:
    BrowserFetchTransport(ServerEndpoint endpoint, HttpBackendSettings settings);

    std::variant<Answer, BackendError> Post(const std::string& route, const std::string& token,
                                            const std::string& jsonBody) override;
    // The browser thinks it is online and the latest request got an answer.
    bool IsReachable() const override;

    // "scheme://host:port/prefix" that routes are appended to.
    static std::string BaseUrl(const ServerEndpoint& endpoint);

private:
    ServerEndpoint _endpoint;
    HttpBackendSettings _settings;
    std::string _baseUrl;
    bool _lastTransportOk = true;
};

}  // namespace propwash::platform
