#include "server/http/CorsPolicy.h"

#include <utility>

namespace propwash::server {
namespace {

constexpr int kNoContent = 204;
// Two hours: the longest Chromium keeps a preflight (Firefox keeps up to a day), so a page asks each
// route's preflight at most once per two hours instead of before every call.
constexpr const char* kPreflightCacheSeconds = "7200";

}  // namespace

CorsPolicy::CorsPolicy(std::string allowedOrigin) : _allowedOrigin(std::move(allowedOrigin)) {}

bool CorsPolicy::Allows(const ApiRequest& request) const {
    // Without the empty test, a request with no Origin header would match an unset allowed origin.
    // rfind from position 0 can match only at the start.
    return !_allowedOrigin.empty() && request.origin == _allowedOrigin && request.path.rfind("/v1/", 0) == 0;
}

std::optional<ApiResponse> CorsPolicy::Preflight(const ApiRequest& head) const {
    if (head.method != "OPTIONS" || !Allows(head)) return std::nullopt;
    ApiResponse answer;
    answer.status = kNoContent;
    answer.headers = {{"Access-Control-Allow-Methods", "POST"},
                      {"Access-Control-Allow-Headers", "Authorization, Content-Type"},
                      {"Access-Control-Max-Age", kPreflightCacheSeconds}};
    // Comes after the assignment above, which would otherwise wipe the headers Allow adds.
    Allow(head, answer);
    return answer;
}

void CorsPolicy::Allow(const ApiRequest& request, ApiResponse& answer) const {
    if (_allowedOrigin.empty()) return;
    // The answer depends on the Origin header: caches must not hand one origin's answer to another.
    answer.headers.emplace_back("Vary", "Origin");
    if (Allows(request)) answer.headers.emplace_back("Access-Control-Allow-Origin", _allowedOrigin);
}

}  // namespace propwash::server
