/*
 * Keeps one token bucket per key in a map guarded by one mutex. A limited call locks, reads the
 * clock and goes through Refilled, which creates the bucket if needed, adds the tokens earned
 * since its last use and hands it back to be tested or changed. No timer runs: buckets refill when
 * touched, and the sweep that drops full ones is driven by the same calls. Unlimited policies
 * never get a bucket.
 */
#include "server/core/RateLimiter.h"

#include <algorithm>

namespace propwash::server {
namespace {

// How many calls pass between two sweeps of refilled buckets.
constexpr std::uint64_t kSweepEveryCalls = 4096;

}  // namespace

RateLimiter::RateLimiter(Clock clock) : _clock(std::move(clock)) {}

bool RateLimiter::TryAcquire(const std::string& key, const RateLimitPolicy& policy) {
    if (policy.IsUnlimited()) return true;  // no bucket to keep, no lock to take
    std::lock_guard lock(_mutex);
    Bucket& bucket = Refilled(key, policy, _clock());
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

bool RateLimiter::HasRoom(const std::string& key, const RateLimitPolicy& policy) {
    if (policy.IsUnlimited()) return true;
    std::lock_guard lock(_mutex);
    return Refilled(key, policy, _clock()).tokens >= 1.0;
}

void RateLimiter::Charge(const std::string& key, const RateLimitPolicy& policy) {
    if (policy.IsUnlimited()) return;
    std::lock_guard lock(_mutex);
    Bucket& bucket = Refilled(key, policy, _clock());
    // A debt deeper than one bucket would lock a caller out for longer than the policy says.
    bucket.tokens = std::max(bucket.tokens - 1.0, -bucket.capacity);
}

bool RateLimiter::TryAcquireAll(std::initializer_list<Claim> claims) {
    std::lock_guard lock(_mutex);
    const auto now = _clock();
    // Every claim is tested before any is charged, so a refusal leaves no token taken. Both passes
    // use one clock reading, and each reference is used at once because a later Refilled may sweep
    // buckets away.
    for (const Claim& claim : claims) {
        if (!claim.policy.IsUnlimited() && Refilled(claim.key, claim.policy, now).tokens < 1.0) return false;
    }
    for (const Claim& claim : claims) {
        if (!claim.policy.IsUnlimited()) Refilled(claim.key, claim.policy, now).tokens -= 1.0;
    }
    return true;
}

void RateLimiter::Refund(const std::string& key, const RateLimitPolicy& policy) {
    if (policy.IsUnlimited()) return;
    std::lock_guard lock(_mutex);
    Bucket& bucket = Refilled(key, policy, _clock());
    bucket.tokens = std::min(bucket.tokens + 1.0, bucket.capacity);
}

std::size_t RateLimiter::TrackedKeys() const {
    std::lock_guard lock(_mutex);
    return _buckets.size();
}

RateLimiter::Bucket& RateLimiter::Refilled(const std::string& key, const RateLimitPolicy& policy,
                                           std::chrono::system_clock::time_point now) {
    // Sweep before the lookup: it may erase this key's own bucket, and a reference taken earlier
    // would dangle. A bucket erased that way is simply created again, full.
    if (++_callsSinceSweep >= kSweepEveryCalls) SweepFullBuckets(now);
    auto [it, inserted] = _buckets.try_emplace(key);
    Bucket& bucket = it->second;
    if (inserted) {
        bucket.tokens = policy.capacity;
        bucket.updatedAt = now;
    }
    // Stored with the bucket because the sweep has no policy at hand, yet must refill and judge
    // it. A changed policy takes effect at the key's next use.
    bucket.capacity = policy.capacity;
    bucket.refillPerSecond = policy.refillPerSecond;
    Refill(bucket, now);
    return bucket;
}

void RateLimiter::Refill(Bucket& bucket, std::chrono::system_clock::time_point now) {
    // The wall clock may step backwards; that must neither add tokens nor take them.
    double elapsedSeconds = std::chrono::duration<double>(now - bucket.updatedAt).count();
    if (elapsedSeconds > 0) {
        // With PerWindow(30, 15 s, 20) the rate is 2 per second: 5 tokens become 11 after 3 s and
        // stop at 20 after 7.5 s.
        bucket.tokens = std::min(bucket.capacity, bucket.tokens + elapsedSeconds * bucket.refillPerSecond);
    }
    // Moved even when the clock stepped back; otherwise the bucket would earn nothing until the
    // clock passed the old time again.
    bucket.updatedAt = now;
}

void RateLimiter::SweepFullBuckets(std::chrono::system_clock::time_point now) {
    _callsSinceSweep = 0;
    for (auto it = _buckets.begin(); it != _buckets.end();) {
        Refill(it->second, now);
        if (it->second.tokens >= it->second.capacity) {
            it = _buckets.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace propwash::server
