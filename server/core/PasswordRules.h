#pragma once

#include <optional>
#include <string_view>

#include "server/core/ServiceError.h"

namespace propwash::server {

// What a password must be: 6 to 100 code points of UTF-8; a new one also must not be blank (only
// spaces and other invisible separators) nor hold control characters, which nobody can type back
// reliably on another device.
class PasswordRules {
public:
    // Whether a password given at login could have been stored: one of the wrong length never
    // matches, so it needs no hash check. Blank or control-holding passwords set before the rules
    // for new ones still log in.
    static bool CouldBeStored(std::string_view password);
    // Why a new password (registration, recovery) is refused; nullopt when it is acceptable.
    static std::optional<ServiceError> CheckNew(std::string_view password);
};

}  // namespace propwash::server
