#pragma once

#include <boost/asio/thread_pool.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace propwash::server {

class ApiRoutes;
class BodyMemoryBudget;
class ConnectionLimits;
class CorsPolicy;
class FailedRequestLog;
class HttpMetrics;
class MetricsEndpoint;
class TrustedProxies;
struct HttpApiOptions;

// What every connection of one server shares.
struct HttpConnectionShared {
    const HttpApiOptions& options;
    ApiRoutes& routes;
    const CorsPolicy& cors;
    boost::asio::thread_pool& workers;
    FailedRequestLog& failedRequests;
    const TrustedProxies& proxies;
    ConnectionLimits& limits;
    BodyMemoryBudget& bodyMemory;
    HttpMetrics& metrics;
    const MetricsEndpoint& metricsEndpoint;
    // Called once when a connection is gone (its socket closed, its object destroyed), with the
    // address it was counted under in `limits` (empty: a proxy's, counted in the total only).
    std::function<void(std::uint64_t id, const std::string& countedAs)> closed;
};

}  // namespace propwash::server
