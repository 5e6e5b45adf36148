#pragma once

#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>

#include "server/core/PasswordHashCost.h"

namespace propwash::server {

// Argon2id password hashes in libsodium's self-describing string form ("$argon2id$v=19$m=...").
// Every hash and check costs the configured memory and time, so at most `maxConcurrent` run at once
// (the rest wait); call from worker threads, never from a game frame. Thread-safe.
class PasswordHasher {
public:
    explicit PasswordHasher(PasswordHashCost cost, unsigned maxConcurrent = 0);

    // nullopt when the memory could not be had.
    std::optional<std::string> Hash(std::string_view password);
    bool Verify(const std::string& storedHash, std::string_view password);
    // Spends the time of one check against no account, so an unknown e-mail answers as slowly as a
    // known one.
    void VerifyNothing(std::string_view password);
    // True when the stored hash was made with another cost than the configured one.
    bool NeedsRehash(const std::string& storedHash) const;

private:
    PasswordHashCost _cost;
    std::counting_semaphore<1024> _slots;
    std::once_flag _decoyMade;
    std::string _decoyHash;
};

}  // namespace propwash::server
