#pragma once

#include <cstddef>

namespace propwash::server {

// Argon2id cost: passes over memory and memory in bytes (libsodium runs one lane).
struct PasswordHashCost {
    unsigned long long opsLimit = 2;
    std::size_t memLimitBytes = 19u * 1024u * 1024u;

    // OWASP's minimum for Argon2id: 19 MiB, two passes. About 25 ms a hash on our machines.
    static PasswordHashCost Owasp() { return PasswordHashCost{}; }
    // libsodium's smallest accepted cost, for tests only: it offers no protection.
    static PasswordHashCost Minimum();
    bool IsAccepted() const;
};

}  // namespace propwash::server
