#pragma once

#include <chrono>
#include <limits>

namespace propwash::server {

// A token bucket: up to `capacity` calls at once, refilled continuously at `refillPerSecond`.
// "30 per 15 s with a burst of 20" is PerWindow(30, 15 s, 20).
struct RateLimitPolicy {
    double capacity = 0;
    double refillPerSecond = 0;

    static RateLimitPolicy PerWindow(double count, std::chrono::duration<double> window, double burst) {
        return RateLimitPolicy{burst, count / window.count()};
    }
    static RateLimitPolicy Unlimited() {
        return RateLimitPolicy{std::numeric_limits<double>::infinity(), 0};
    }
    bool IsUnlimited() const { return capacity == std::numeric_limits<double>::infinity(); }
};

}  // namespace propwash::server
