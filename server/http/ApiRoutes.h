#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "server/http/ApiRequest.h"
#include "server/http/ApiResponse.h"

namespace propwash::server {

class BackendService;

// The routes of server/README.md over BackendService, without sockets. A connection asks in two
// steps: Admit once the headers are in (is there such a route, how large may its body be, does it
// need a live session and is there one), and Answer once the body is in. Admit and Answer may wait
// on storage or Argon2id, so they run on worker threads.
class ApiRoutes {
public:
    ApiRoutes(BackendService& service, std::size_t payloadMaxBytes);

    // How many body bytes the request may carry: the whole payload limit for player-data updates,
    // a few KiB for everything else (no other request needs more).
    std::size_t BodyLimit(const ApiRequest& head) const;
    // An answer to send at once, without reading the body (no such route, no live session), or
    // nullopt to read the body and call Answer.
    std::optional<ApiResponse> Admit(const ApiRequest& head);
    // False when Admit decides from the request alone (no session to look up), so the connection
    // may call it on its own thread.
    bool AdmitNeedsStorage(const ApiRequest& head) const;
    // True for a route whose Answer never waits, so the connection calls it on its own thread
    // instead of handing it to a worker and back.
    bool AnswersInline(const ApiRequest& request) const;
    ApiResponse Answer(const ApiRequest& request);

    // Every route's path, once each.
    static std::vector<std::string> Paths();

    // The answers the connection itself gives.
    static ApiResponse Error(const std::string& code, const std::string& message);
    static ApiResponse BodyTooLarge();
    static ApiResponse HeadersTooLarge();
    // Too many bodies being read at once to take one more: 503, try again in a second.
    static ApiResponse Busy();
    static ApiResponse Malformed();
    // An HTTP/1.1 request without exactly one Host header: 400.
    static ApiResponse MissingHost();
    static ApiResponse InternalError();

private:
    BackendService& _service;
    std::size_t _payloadMaxBytes;
};

}  // namespace propwash::server
