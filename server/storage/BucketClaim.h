#pragma once

#include <string>

namespace propwash::server {

// One token bucket of a security limit kept in storage, so that every node counts into it: the
// key ("login-fail-address:203.0.113.9"), how many tokens it holds when full, how fast it refills.
// A bucket no row holds is full.
struct BucketClaim {
    std::string key;
    double capacity = 0;
    double refillPerSecond = 0;
};

}  // namespace propwash::server
