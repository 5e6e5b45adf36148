/*
 * Maps each call of the game's backend interface to a fixed text equal to its enumerator's name.
 */
#include "online/BackendCall.h"

namespace propwash::platform {

// The views point at string literals, so they stay valid for the whole run. A new enumerator needs
// its own case here.
std::string_view BackendCallName(BackendCall call) {
    switch (call) {
        case BackendCall::LoginWithEmail: return "LoginWithEmail";
        case BackendCall::LoginWithCustomId: return "LoginWithCustomId";
        case BackendCall::RegisterWithEmail: return "RegisterWithEmail";
        case BackendCall::SendAccountRecoveryEmail: return "SendAccountRecoveryEmail";
        case BackendCall::GetTitleData: return "GetTitleData";
        case BackendCall::ExecuteFunction: return "ExecuteFunction";
        case BackendCall::GetPlayerData: return "GetPlayerData";
        case BackendCall::UpdatePlayerData: return "UpdatePlayerData";
        case BackendCall::Logout: return "Logout";
        case BackendCall::LoginWithDeviceCredential: return "LoginWithDeviceCredential";
        case BackendCall::DeleteAccount: return "DeleteAccount";
        case BackendCall::ExportAccount: return "ExportAccount";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

}  // namespace propwash::platform
