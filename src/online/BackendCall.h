#pragma once

#include <string_view>

namespace propwash::platform {

// The nine calls of BackendClient, for recording and scripting them in tests.
enum class BackendCall {
    LoginWithEmail,
    LoginWithCustomId,
    RegisterWithEmail,
    SendAccountRecoveryEmail,
    GetTitleData,
    ExecuteFunction,
    GetPlayerData,
    UpdatePlayerData,
    Logout,
};

std::string_view BackendCallName(BackendCall call);

}  // namespace propwash::platform
