/*
 * Sends each request as a blocking XMLHttpRequest and hands back either the server's answer or
 * FailedToReceiveData. Post joins the base URL, built once in the constructor, with the route; the
 * JavaScript helper returns the body and writes the status through a pointer. Status 0 stands for
 * no answer, while any other status, HTTP errors included, is returned as an answer. The outcome
 * is remembered for IsReachable.
 */
#include "online/BrowserFetchTransport.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>

#include "shared/Log.h"

namespace propwash::platform {
namespace {

// Status 0 when no answer came (refused, unreachable, refused by CORS); the body is malloc'ed.
EM_JS(char*, PostSynchronously, (const char* url, const char* token, const char* body, int* status), {
    var request = new XMLHttpRequest();
    var text = '';
    try {
        // The third argument, false, makes send block until the request ends, so status and text
        // can be read right after it.
        request.open('POST', UTF8ToString(url), false);
        request.setRequestHeader('Content-Type', 'application/json');
        var bearer = UTF8ToString(token);
        if (bearer !== '') request.setRequestHeader('Authorization', 'Bearer ' + bearer);
        request.send(UTF8ToString(body));
        // HEAP32 is indexed in 4-byte units, so the byte address is divided by 4: address 4096
        // becomes index 1024.
        HEAP32[status >> 2] = request.status;
        text = request.responseText || '';
    } catch (error) {
        HEAP32[status >> 2] = 0;
    }
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});

EM_JS(int, BrowserOnline, (), { return navigator.onLine ? 1 : 0; });

}  // namespace

std::unique_ptr<HttpTransport> HttpTransport::For(ServerEndpoint endpoint, HttpBackendSettings settings) {
    return std::make_unique<BrowserFetchTransport>(std::move(endpoint), std::move(settings));
}

BrowserFetchTransport::BrowserFetchTransport(ServerEndpoint endpoint, HttpBackendSettings settings)
    : _endpoint(std::move(endpoint)), _settings(std::move(settings)), _baseUrl(BaseUrl(_endpoint)) {}

std::string BrowserFetchTransport::BaseUrl(const ServerEndpoint& endpoint) {
    // A colon in the host means an IPv6 literal, which needs brackets to keep the port apart: ::1
    // with port 8080 gives [::1]:8080.
    const bool ipv6 = endpoint.host.find(':') != std::string::npos;
    return std::string(endpoint.secure ? "https://" : "http://") + (ipv6 ? "[" + endpoint.host + "]" : endpoint.host) +
           ":" + std::to_string(endpoint.port) + endpoint.pathPrefix;
}

std::variant<HttpTransport::Answer, BackendError> BrowserFetchTransport::Post(const std::string& route,
                                                                               const std::string& token,
                                                                               const std::string& jsonBody) {
    int status = 0;
    char* body = PostSynchronously((_baseUrl + route).c_str(), token.c_str(), jsonBody.c_str(), &status);
    Answer answer{status, body};
    // The buffer comes from _malloc on the JavaScript side, so it is freed here, before the paths
    // split on status.
    std::free(body);
    _lastTransportOk = status != 0;
    if (status == 0) {
        // The browser tells a page nothing more (it hides why, so pages cannot probe networks).
        Log::Warning("backend: " + route + " to " + _endpoint.Describe() + " got no answer");
        return BackendError::FailedToReceiveData();
    }
    return answer;
}

bool BrowserFetchTransport::IsReachable() const { return _lastTransportOk && BrowserOnline() != 0; }

}  // namespace propwash::platform
