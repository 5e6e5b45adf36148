#pragma once

#include <cstdint>
#include <string>

namespace propwash::server {

// One player account as stored: either an e-mail account (e-mail and password hash set) or a guest
// account (custom identifier hash set). Nothing here is a secret in the clear.
struct AccountRecord {
    std::string playerId;
    std::string email;          // compared form (EmailAddress::Normalized), empty for guests
    std::string passwordHash;   // Argon2id string, empty for guests
    std::string customIdHash;   // SHA-256 of the guest identifier, empty for e-mail accounts
    std::int64_t createdAtUnix = 0;
    // Grows whenever the password is replaced by recovery. A session is stored only while the
    // account is still at the generation its password was checked against, so a login that checked
    // the old password cannot leave a session behind a reset that committed meanwhile.
    std::int64_t credentialGeneration = 0;
    // Grows with every password reset (and only then: an operator's restore leaves it). A device
    // credential opens the account only while it was issued at the account's current one.
    std::int64_t deviceGeneration = 0;
};

}  // namespace propwash::server
