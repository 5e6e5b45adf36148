#pragma once

#include <cstdint>
#include <string>

namespace propwash::platform {

// A session as the backend hands it out. The token is a secret: it never goes to the log.
struct BackendSession {
    std::string token;
    std::string playerId;
    bool newlyCreated = false;
    std::int64_t expiresAtUnix = 0;
    std::string deviceCredential;  // issued by an e-mail login or registration; a secret as well
};

}  // namespace propwash::platform
