#include "online/BrowserFetchTransport.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>

#include "shared/Log.h"

namespace propwash::platform {
namespace {

// Starts a fetch; the page calls propwash_fetch_answered(fetch, status, body) when it ends, status 0
// when no answer came (refused, unreachable, refused by CORS, aborted). Browsers refuse keepalive
// requests beyond 64 KiB of bodies in flight together, so a larger one goes out without it.
EM_JS(void, StartFetch, (int fetchId, const char* url, const char* token, const char* body, int keepalive), {
    var fetches = Module.propwashFetches || (Module.propwashFetches = { controllers: {}, keepaliveBytes: 0 });
    var controller = new AbortController();
    fetches.controllers[fetchId] = controller;
    var text = UTF8ToString(body);
    var headers = { 'Content-Type': 'application/json' };
    var bearer = UTF8ToString(token);
    if (bearer !== '') headers['Authorization'] = 'Bearer ' + bearer;
    // No cache mode: 'no-store' or 'no-cache' also makes Chromium skip its preflight cache, so every
    // call would wait for a preflight's round trip first. The answers are POSTs (never stored).
    var init = { method: 'POST', headers: headers, body: text, signal: controller.signal, mode: 'cors',
                 credentials: 'omit' };
    var bytes = lengthBytesUTF8(text);
    var kept = keepalive && fetches.keepaliveBytes + bytes <= 65536;
    if (kept) {
        init.keepalive = true;
        fetches.keepaliveBytes += bytes;
    }
    var finish = function(status, answer) {
        delete fetches.controllers[fetchId];
        if (kept) fetches.keepaliveBytes -= bytes;
        var size = lengthBytesUTF8(answer) + 1;
        var copy = _malloc(size);
        stringToUTF8(answer, copy, size);
        Module['_propwash_fetch_answered'](fetchId, status, copy);
    };
    fetch(UTF8ToString(url), init)
        .then(function(response) {
            return response.text().then(function(answer) { finish(response.status, answer); });
        })
        .catch(function() { finish(0, ''); });
});

EM_JS(void, AbortFetch, (int fetchId), {
    var controller = Module.propwashFetches && Module.propwashFetches.controllers[fetchId];
    if (controller) controller.abort();
});

EM_JS(int, BrowserOnline, (), { return navigator.onLine ? 1 : 0; });

int nextFetch = 1;

}  // namespace

std::unique_ptr<HttpTransport> HttpTransport::For(ServerEndpoint endpoint, HttpBackendSettings settings) {
    return std::make_unique<BrowserFetchTransport>(std::move(endpoint), std::move(settings));
}

BrowserFetchTransport::BrowserFetchTransport(ServerEndpoint endpoint, HttpBackendSettings settings)
    : _endpoint(std::move(endpoint)), _settings(std::move(settings)), _baseUrl(BaseUrl(_endpoint)) {}

BrowserFetchTransport::~BrowserFetchTransport() {
    for (auto it = PendingFetches().begin(); it != PendingFetches().end();) {
        if (it->second.transport != this) {
            ++it;
            continue;
        }
        AbortFetch(it->first);
        it = PendingFetches().erase(it);
    }
}

std::string BrowserFetchTransport::BaseUrl(const ServerEndpoint& endpoint) {
    // A colon in the host means an IPv6 literal, which needs brackets to keep the port apart: ::1
    // with port 8080 gives [::1]:8080.
    const bool ipv6 = endpoint.host.find(':') != std::string::npos;
    return std::string(endpoint.secure ? "https://" : "http://") + (ipv6 ? "[" + endpoint.host + "]" : endpoint.host) +
           ":" + std::to_string(endpoint.port) + endpoint.pathPrefix;
}

std::map<int, BrowserFetchTransport::Pending>& BrowserFetchTransport::PendingFetches() {
    static std::map<int, Pending> pending;
    return pending;
}

void BrowserFetchTransport::Post(Request request, std::shared_ptr<RequestCancel> cancel,
                                 std::function<void(Outcome)> onAnswer) {
    const int fetch = nextFetch++;
    PendingFetches().emplace(fetch, Pending{this, request.route, cancel, std::move(onAnswer)});
    StartFetch(fetch, (_baseUrl + request.route).c_str(), request.token.c_str(), request.jsonBody.c_str(),
               request.outlivesPage ? 1 : 0);
    // Cancelled already: aborts at once (the fetch then ends as no answer, from the event loop).
    cancel->SetCanceller([fetch] { AbortFetch(fetch); });
}

void BrowserFetchTransport::Answered(int fetch, int status, char* body) {
    std::string text = body ? body : "";
    std::free(body);
    auto found = PendingFetches().find(fetch);
    if (found == PendingFetches().end()) return;  // its transport is gone
    Pending pending = std::move(found->second);
    PendingFetches().erase(found);
    pending.transport->Finish(std::move(pending), status, std::move(text));
}

void BrowserFetchTransport::Finish(Pending pending, int status, std::string body) {
    pending.cancel->Withdraw();
    _lastTransportOk = status != 0;
    if (pending.cancel->Cancelled()) {
        Log::Warning("backend: " + pending.route + " to " + _endpoint.Describe() + " cut off at its deadline");
        pending.onAnswer(BackendError::RequestTimeout());
        return;
    }
    if (status == 0) {
        // The browser tells a page nothing more (it hides why, so pages cannot probe networks).
        Log::Warning("backend: " + pending.route + " to " + _endpoint.Describe() + " got no answer");
        pending.onAnswer(BackendError::FailedToReceiveData());
        return;
    }
    pending.onAnswer(Answer{status, std::move(body)});
}

bool BrowserFetchTransport::IsReachable() const { return _lastTransportOk && BrowserOnline() != 0; }

}  // namespace propwash::platform

extern "C" EMSCRIPTEN_KEEPALIVE void propwash_fetch_answered(int fetch, int status, char* body) {
    propwash::platform::BrowserFetchTransport::Answered(fetch, status, body);
}
