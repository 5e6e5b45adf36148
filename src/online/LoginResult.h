#pragma once

#include <string>

namespace propwash::platform {

// What a successful login or registration reports. The session token itself stays inside the client.
struct LoginResult {
    std::string playerId;
    bool newlyCreated = false;  // the custom-id login (or a registration) created the account
    // What an e-mail login or registration issues this device to log in with later instead of the
    // password (empty for the other logins). A secret: it never goes to the log.
    std::string deviceCredential;
};

}  // namespace propwash::platform
