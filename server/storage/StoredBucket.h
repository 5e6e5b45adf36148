#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "server/storage/BucketClaim.h"

namespace propwash::server {

// A token bucket as a storage row holds it: the tokens left at `updatedAtMs`. Both storages do
// their arithmetic here, inside the transaction that reads and writes the row.
struct StoredBucket {
    double tokens = 0;
    std::int64_t updatedAtMs = 0;

    static StoredBucket Full(const BucketClaim& claim, std::int64_t nowMs) { return {claim.capacity, nowMs}; }

    // The bucket at `nowMs`. A clock that stepped back neither adds tokens nor takes them.
    StoredBucket RefilledAt(const BucketClaim& claim, std::int64_t nowMs) const {
        const double elapsedSeconds = static_cast<double>(nowMs - updatedAtMs) / 1000.0;
        if (elapsedSeconds <= 0) return {tokens, std::max(updatedAtMs, nowMs)};
        return {std::min(claim.capacity, tokens + elapsedSeconds * claim.refillPerSecond), nowMs};
    }
    // When the bucket will be full again (and its row no longer needed).
    std::int64_t FullAtMs(const BucketClaim& claim) const {
        if (claim.refillPerSecond <= 0) return std::numeric_limits<std::int64_t>::max();
        const double missing = std::max(0.0, claim.capacity - tokens);
        return updatedAtMs + static_cast<std::int64_t>(std::ceil(missing / claim.refillPerSecond * 1000.0));
    }
};

}  // namespace propwash::server
