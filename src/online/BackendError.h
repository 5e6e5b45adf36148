#pragma once

#include <string>
#include <string_view>

namespace propwash::platform {

// A failed backend call. The game classifies errors by `message` alone, so the texts below are part of
// the game's contract and must stay byte for byte; `code` is a stable identifier for logs and tests.
struct BackendError {
    std::string code;
    std::string message;

    // A call made without a valid session: none yet, after Logout(), expired or revoked on the server.
    static constexpr std::string_view NotLoggedInCode = "NotLoggedIn";
    static constexpr std::string_view NotLoggedInMessage = "Not logged in";
    // The answer of a call made under a session that has ended since (a log-out, a login into another
    // player, the account's deletion): whatever the backend said, it is not the current session's.
    static constexpr std::string_view SessionEndedCode = "SessionEnded";
    static constexpr std::string_view SessionEndedMessage = "Session ended";
    // The three transport failures the game treats as "the network is unusable".
    static constexpr std::string_view CannotResolveHostMessage = "Cannot resolve destination host";
    static constexpr std::string_view FailedToReceiveDataMessage = "Failed to receive data";
    static constexpr std::string_view RequestTimeoutMessage = "Request timeout";

    static BackendError NotLoggedIn();
    static BackendError SessionEnded();
    static BackendError CannotResolveHost();
    static BackendError FailedToReceiveData();
    static BackendError RequestTimeout();

    bool IsNotLoggedIn() const;
    bool IsSessionEnded() const;
    // True for the three transport texts: the request never got a server's answer.
    bool IsTransportFailure() const;

    bool operator==(const BackendError&) const = default;
};

}  // namespace propwash::platform
