#pragma once

#include <string>

namespace propwash::platform {

// What a successful login or registration reports. The session token itself stays inside the client.
struct LoginResult {
    std::string playerId;
    bool newlyCreated = false;  // the custom-id login (or a registration) created the account
};

}  // namespace propwash::platform
