/*
 * Answers scrapes of the metrics path: Serves picks them out by method and path, then Answer lets
 * MayRead decide between a 403 and the rendered text. Serves checks no permission and Answer
 * checks no path, so a caller needs both. The object holds references to the metrics and the
 * service, which must outlive it.
 */
#include "server/http/MetricsEndpoint.h"

#include <sodium.h>

#include "server/core/BackendService.h"
#include "server/core/TokenHash.h"
#include "server/http/ApiRoutes.h"
#include "server/http/HttpMetrics.h"
#include "server/http/IpRange.h"
#include "server/http/RequestDecoder.h"

namespace propwash::server {

// The label "metrics" must be the same here and in MayRead, or the right token would not match.
MetricsEndpoint::MetricsEndpoint(const HttpMetrics& metrics, const BackendService& service, const std::string& token)
        : _metrics(metrics),
          _service(service),
          _tokenHash(token.empty() ? std::string() : TokenHash::Of("metrics", token)) {}

bool MetricsEndpoint::Serves(const ApiRequest& head) const { return head.method == "GET" && head.path == kPath; }

ApiResponse MetricsEndpoint::Answer(const ApiRequest& head) const {
    if (!MayRead(head)) {
        ApiResponse refusal = ApiRoutes::Error("Forbidden", "Metrics are served on loopback or with the metrics token");
        refusal.status = 403;
        return refusal;
    }
    ApiResponse answer;
    answer.contentType = HttpMetrics::kContentType;
    answer.body = _metrics.Render(_service.CommitBatchSizes());
    return answer;
}

bool MetricsEndpoint::MayRead(const ApiRequest& head) const {
    const std::optional<boost::asio::ip::address> client = IpRange::ParseAddress(head.clientAddress);
    if (client && client->is_loopback()) return true;
    // Must come before the comparison: sodium_memcmp over zero bytes reports a match, so with an
    // empty hash any non-empty token would get in.
    if (_tokenHash.empty()) return false;
    const std::string presented = RequestDecoder::BearerToken(head.authorization);
    if (presented.empty()) return false;
    // Hashes of equal length, so the comparison takes the same time whatever was sent.
    const std::string presentedHash = TokenHash::Of("metrics", presented);
    return sodium_memcmp(presentedHash.data(), _tokenHash.data(), _tokenHash.size()) == 0;
}

}  // namespace propwash::server
