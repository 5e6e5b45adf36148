#pragma once

#include <cstdint>
#include <string>

namespace propwash::server {

// A one-time permission to set an account's password, found by the hash of the token in the link.
struct RecoveryTicket {
    std::string tokenHash;
    std::string playerId;
    std::int64_t expiresAtUnix = 0;
};

}  // namespace propwash::server
