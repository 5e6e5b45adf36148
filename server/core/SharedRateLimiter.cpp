/*
 * Turns rate-limit questions into bucket operations on Storage and keeps no counts of its own.
 * Unlimited policies are answered before storage is touched. The outcome of taking or returning
 * tokens passes through WriteHealth's Note, while HasRoom, which only asks, returns the storage's
 * answer directly.
 */
#include "server/core/SharedRateLimiter.h"

#include <vector>

#include "server/core/IsoTime.h"

namespace propwash::server {

SharedRateLimiter::SharedRateLimiter(Storage& storage, WriteHealth& writes, Clock clock)
    : _storage(storage), _writes(writes), _clock(std::move(clock)) {}

StorageStatus SharedRateLimiter::TryAcquireAll(std::initializer_list<Claim> claims) {
    std::vector<BucketClaim> limited;
    for (const Claim& claim : claims) {
        if (!claim.policy.IsUnlimited()) limited.push_back(ClaimOf(claim.key, claim.policy));
    }
    // With every claim unlimited there is nothing to ask, so a failing storage cannot affect the
    // answer.
    if (limited.empty()) return StorageStatus::Ok;
    // The claims go to storage in one call with one clock reading, rather than bucket by bucket.
    return _writes.Note(_storage.TakeTokens(limited, NowMs()));
}

StorageStatus SharedRateLimiter::TryAcquire(const std::string& key, const RateLimitPolicy& policy) {
    return TryAcquireAll({{key, policy}});
}

StorageStatus SharedRateLimiter::HasRoom(const std::string& key, const RateLimitPolicy& policy) {
    if (policy.IsUnlimited()) return StorageStatus::Ok;
    return _storage.HasToken(ClaimOf(key, policy), NowMs());
}

void SharedRateLimiter::Refund(const std::string& key, const RateLimitPolicy& policy) {
    // Nothing is returned, so a failed refund is known only to Note; the caller carries on either
    // way.
    if (!policy.IsUnlimited()) _writes.Note(_storage.ReturnToken(ClaimOf(key, policy), NowMs()));
}

BucketClaim SharedRateLimiter::ClaimOf(const std::string& key, const RateLimitPolicy& policy) {
    return BucketClaim{key, policy.capacity, policy.refillPerSecond};
}

std::int64_t SharedRateLimiter::NowMs() const { return IsoTime::UnixMilliseconds(_clock()); }

}  // namespace propwash::server
