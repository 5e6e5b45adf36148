/*
 * Builds the client's own errors from the shared text constants and recognises them again by
 * comparing the message.
 */
#include "online/BackendError.h"

namespace propwash::platform {

BackendError BackendError::NotLoggedIn() {
    return {std::string(NotLoggedInCode), std::string(NotLoggedInMessage)};
}

BackendError BackendError::SessionEnded() { return {std::string(SessionEndedCode), std::string(SessionEndedMessage)}; }

BackendError BackendError::CannotResolveHost() {
    return {"CannotResolveHost", std::string(CannotResolveHostMessage)};
}

BackendError BackendError::FailedToReceiveData() {
    return {"FailedToReceiveData", std::string(FailedToReceiveDataMessage)};
}

BackendError BackendError::RequestTimeout() {
    return {"RequestTimeout", std::string(RequestTimeoutMessage)};
}

// Compares the message and ignores the code, so an error with this text counts whatever its code.
bool BackendError::IsNotLoggedIn() const { return message == NotLoggedInMessage; }

bool BackendError::IsSessionEnded() const { return message == SessionEndedMessage; }

// The match is exact: "Request timeout" gives true, "request timeout" or "Session ended" false.
bool BackendError::IsTransportFailure() const {
    return message == CannotResolveHostMessage || message == FailedToReceiveDataMessage ||
           message == RequestTimeoutMessage;
}

}  // namespace propwash::platform
