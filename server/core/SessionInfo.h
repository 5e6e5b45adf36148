#pragma once

#include <cstdint>
#include <string>

namespace propwash::server {

// What a successful login or registration hands to the client. The token is the only copy in the
// clear; the service keeps its hash.
struct SessionInfo {
    std::string sessionToken;
    std::string playerId;
    bool newlyCreated = false;
    std::int64_t expiresAtUnix = 0;  // seconds since 1970-01-01 UTC
    // Issued at an e-mail login or registration (empty otherwise): what the device keeps instead of
    // the password and logs in with later. Like the token, the only copy in the clear.
    std::string deviceCredential;
};

}  // namespace propwash::server
