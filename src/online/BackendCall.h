#pragma once

#include <string_view>

namespace propwash::platform {

// The calls of BackendClient, for recording and scripting them in tests.
enum class BackendCall {
    LoginWithEmail,
    LoginWithCustomId,
    RegisterWithEmail,
    LoginWithDeviceCredential,
    SendAccountRecoveryEmail,
    GetTitleData,
    ExecuteFunction,
    GetPlayerData,
    UpdatePlayerData,
    Logout,
    DeleteAccount,
    ExportAccount,
};

std::string_view BackendCallName(BackendCall call);

}  // namespace propwash::platform
