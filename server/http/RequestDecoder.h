#pragma once

#include <map>
#include <string>
#include <string_view>

#include "server/core/Outcome.h"

namespace propwash::server {

// Reads what each JSON route of the HTTP API needs from a request body (and the session from the
// Authorization header), without sockets: HttpApi calls it for every request, the fuzz target in
// fuzz/ calls it with arbitrary bytes. A body that is not one well-formed JSON object, a missing field
// or a field of the wrong type is an InvalidRequest error naming what was expected. Only the shape is
// checked here; BackendService judges the values (e-mail syntax, sizes, entry names).
class RequestDecoder {
public:
    struct EmailCredentials {
        std::string email;
        std::string password;
    };
    struct CustomIdLogin {
        std::string customId;
        bool createAccount = false;
    };
    struct RecoveryRequest {
        std::string email;
        std::string titleId;
    };
    struct FunctionCall {
        std::string functionName;
    };
    struct PlayerDataUpdate {
        std::map<std::string, std::string> entries;
    };
    struct DeviceLogin {
        std::string deviceCredential;
    };
    struct AccountDeletion {
        std::string password;  // empty when not given (a guest account needs none)
    };

    // /v1/login/email and /v1/register.
    static Outcome<EmailCredentials> DecodeEmailCredentials(std::string_view body);
    static Outcome<CustomIdLogin> DecodeCustomIdLogin(std::string_view body);
    static Outcome<RecoveryRequest> DecodeRecoveryRequest(std::string_view body);
    static Outcome<FunctionCall> DecodeFunctionCall(std::string_view body);
    static Outcome<PlayerDataUpdate> DecodePlayerDataUpdate(std::string_view body);
    static Outcome<DeviceLogin> DecodeDeviceLogin(std::string_view body);
    static Outcome<AccountDeletion> DecodeAccountDeletion(std::string_view body);
    // The device credential a log-out also revokes; empty when the body names none. A log-out never
    // fails for its body (an empty one or `{}` ends the session alone).
    static std::string LogoutDeviceCredential(std::string_view body);

    // The token of "Bearer <token>" (the scheme in any letter case); empty for anything else.
    static std::string BearerToken(std::string_view authorizationHeader);
};

}  // namespace propwash::server
