#pragma once

#include <string>

namespace propwash::server {

// An error answered to a caller: `code` is stable and meant for programs, `message` is shown to
// people. Errors a player can cause and see carry Russian messages; the game compares some messages
// byte for byte ("DataUpdateRateExceeded", the throttling text, "Not logged in"), so never reword them.
struct ServiceError {
    std::string code;
    std::string message;

    static ServiceError NotLoggedIn();
    static ServiceError DataUpdateRateExceeded();
    static ServiceError ApiRequestRateExceeded();
    static ServiceError InvalidEmailOrPassword();
    static ServiceError EmailAlreadyRegistered();
    static ServiceError InvalidEmail();
    static ServiceError InvalidPassword();
    // A new password of only spaces or with control characters (same code as a wrong length).
    static ServiceError InvalidPasswordCharacters();
    static ServiceError AccountNotFound();
    static ServiceError TooManyAttempts();
    static ServiceError InvalidTitleId();
    static ServiceError InvalidRecoveryToken();
    // A device credential that is unknown, revoked (log-out, password reset, deletion) or expired.
    static ServiceError InvalidDeviceCredential();
    // The password given to confirm an account's deletion is not the account's.
    static ServiceError WrongPassword();
    static ServiceError InvalidRequest(const std::string& detail);
    static ServiceError DataTooLarge(const std::string& detail);
    static ServiceError TooManyEntries();
    static ServiceError UnknownFunction(const std::string& functionName);
    static ServiceError ServiceUnavailable();
    static ServiceError InternalError();

    bool operator==(const ServiceError&) const = default;
};

}  // namespace propwash::server
