#pragma once

#include <string>

#include "server/http/ApiRequest.h"
#include "server/http/ApiResponse.h"

namespace propwash::server {

class BackendService;
class HttpMetrics;

// GET /metrics: the Prometheus exposition, to a client on loopback (after the trusted-proxy rules,
// so a public request relayed by a proxy on the same host is not loopback) or to one that presents
// the metrics token as `Authorization: Bearer TOKEN`. Never from a query string, where tokens end up
// in logs and histories. The token is kept only as its hash and compared in constant time.
class MetricsEndpoint {
public:
    static constexpr const char* kPath = "/metrics";

    // `token` empty: loopback only.
    MetricsEndpoint(const HttpMetrics& metrics, const BackendService& service, const std::string& token);

    bool Serves(const ApiRequest& head) const;
    ApiResponse Answer(const ApiRequest& head) const;

private:
    bool MayRead(const ApiRequest& head) const;

    const HttpMetrics& _metrics;
    const BackendService& _service;
    std::string _tokenHash;  // empty: no token accepted
};

}  // namespace propwash::server
