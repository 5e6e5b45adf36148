#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>

#include "server/core/RateLimitPolicy.h"
#include "server/core/WriteHealth.h"
#include "server/storage/Storage.h"

namespace propwash::server {

// The security limits (failed logins, accounts created, recovery requests) as token buckets kept in
// storage: every node over the same store counts into the same buckets, so a limit holds however
// many nodes an attacker spreads over. Same keys and policies as RateLimiter; unlimited policies
// never reach storage. Each answer is Ok (let through), NotFound (refused) or Failed (storage did
// not answer). Taking and giving back tokens are writes: `writes` hears how each went.
class SharedRateLimiter {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    SharedRateLimiter(Storage& storage, WriteHealth& writes, Clock clock);

    struct Claim {
        const std::string& key;
        const RateLimitPolicy& policy;
    };
    // Takes one token from every bucket when each has one left, in one transaction; nothing otherwise.
    StorageStatus TryAcquireAll(std::initializer_list<Claim> claims);
    StorageStatus TryAcquire(const std::string& key, const RateLimitPolicy& policy);
    // Whether a token is left, taking none.
    StorageStatus HasRoom(const std::string& key, const RateLimitPolicy& policy);
    // Gives back a token taken before. Best effort: a refund storage misses costs one attempt.
    void Refund(const std::string& key, const RateLimitPolicy& policy);

private:
    static BucketClaim ClaimOf(const std::string& key, const RateLimitPolicy& policy);
    std::int64_t NowMs() const;

    Storage& _storage;
    WriteHealth& _writes;
    Clock _clock;
};

}  // namespace propwash::server
