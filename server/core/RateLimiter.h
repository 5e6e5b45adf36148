#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/core/RateLimitPolicy.h"

namespace propwash::server {

// Token buckets keyed by text ("update:<player>", "login-fail-addr:<address>"). Thread-safe.
// Buckets that have refilled completely are dropped now and then, so memory follows the callers
// active in the last minutes rather than every caller ever seen. Counts live in this process only:
// the service keeps per-player request rates here and the security limits in SharedRateLimiter.
class RateLimiter {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit RateLimiter(Clock clock);

    // Takes one token when one is left; false (and nothing taken) otherwise.
    bool TryAcquire(const std::string& key, const RateLimitPolicy& policy);
    // True when at least one token is left, taking none.
    bool HasRoom(const std::string& key, const RateLimitPolicy& policy);
    // Takes one token even when that leaves the bucket below zero (a failure that already happened).
    void Charge(const std::string& key, const RateLimitPolicy& policy);

    // One bucket of a reservation that spans several keys.
    struct Claim {
        const std::string& key;
        const RateLimitPolicy& policy;
    };
    // Takes one token from every bucket when each has one left, all under one lock; false (and
    // nothing taken) when any is empty. Concurrent callers never together take more than a bucket
    // holds, so work guarded this way (a password check) runs at most as often as the limit allows.
    bool TryAcquireAll(std::initializer_list<Claim> claims);
    // Gives back a token taken before (the reserved attempt turned out not to count), never
    // filling a bucket beyond its capacity.
    void Refund(const std::string& key, const RateLimitPolicy& policy);

    std::size_t TrackedKeys() const;

private:
    struct Bucket {
        double tokens = 0;
        double capacity = 0;
        double refillPerSecond = 0;
        std::chrono::system_clock::time_point updatedAt;
    };

    Bucket& Refilled(const std::string& key, const RateLimitPolicy& policy,
                     std::chrono::system_clock::time_point now);
    static void Refill(Bucket& bucket, std::chrono::system_clock::time_point now);
    void SweepFullBuckets(std::chrono::system_clock::time_point now);

    Clock _clock;
    mutable std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
    std::uint64_t _callsSinceSweep = 0;
};

}  // namespace propwash::server
