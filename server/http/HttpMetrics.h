#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/metrics/Histogram.h"

namespace propwash::server {

// What GET /metrics reports of the HTTP layer: answers by route and status, their latency by route,
// saves, rate-limit refusals and storage failures. The route label is one of the paths given at
// construction or "other", so a scanner trying paths cannot grow the set of series. Lock-free.
class HttpMetrics {
public:
    static constexpr const char* kContentType = "text/plain; version=0.0.4; charset=utf-8";
    static constexpr const char* kOtherRoute = "other";

    explicit HttpMetrics(const std::vector<std::string>& routePaths);

    // One answer: the request's path, its status, the error code of a failure, and the time from the
    // request's first byte to its answer.
    void Record(std::string_view path, int status, std::string_view errorCode, double seconds);
    // The threads the server chose to run, reported as gauges.
    void SetThreads(unsigned ioThreads, unsigned workerThreads);
    // The Prometheus text exposition, with the store's group-commit sizes.
    std::string Render(const Histogram& commitBatchSizes) const;

private:
    static constexpr int kStatusSlots = 600;
    struct Route {
        explicit Route(std::string label);
        std::string label;
        Histogram latency;
        std::array<std::atomic<std::uint64_t>, kStatusSlots> answers{};
    };
    static constexpr std::array<const char*, 3> kRateLimitCodes = {"TooManyAttempts", "APIRequestRateExceeded",
                                                                   "DataUpdateRateExceeded"};

    Route& RouteOf(std::string_view path);

    std::vector<std::unique_ptr<Route>> _routes;  // the last one is "other"
    std::atomic<std::uint64_t> _saves{0};
    std::atomic<unsigned> _ioThreads{0};
    std::atomic<unsigned> _workerThreads{0};
    std::atomic<std::uint64_t> _storageErrors{0};
    std::array<std::atomic<std::uint64_t>, kRateLimitCodes.size()> _rateLimitRefusals{};
};

}  // namespace propwash::server
