#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "online/BackendResult.h"
#include "online/BackendSession.h"
#include "online/PlayerDataEntry.h"

namespace propwash::platform {

// One synchronous request per backend call, made on a worker thread of AsyncBackendClient. Must be
// safe to call from several threads at once. Knows nothing of sessions beyond passing the token.
class BackendGateway {
public:
    virtual ~BackendGateway() = default;

    virtual BackendResult<BackendSession> LoginWithEmail(const std::string& email, const std::string& password) = 0;
    virtual BackendResult<BackendSession> LoginWithCustomId(const std::string& customId, bool createAccount) = 0;
    virtual BackendResult<BackendSession> RegisterWithEmail(const std::string& email, const std::string& password) = 0;
    virtual BackendResult<BackendDone> SendAccountRecoveryEmail(const std::string& email,
                                                                const std::string& titleId) = 0;
    virtual BackendResult<std::map<std::string, std::string>> GetTitleData(const std::string& token) = 0;
    virtual BackendResult<nlohmann::json> ExecuteFunction(const std::string& token,
                                                          const std::string& functionName) = 0;
    virtual BackendResult<std::map<std::string, PlayerDataEntry>> GetPlayerData(const std::string& token) = 0;
    virtual BackendResult<BackendDone> UpdatePlayerData(const std::string& token,
                                                        const std::map<std::string, std::string>& data) = 0;
    virtual BackendResult<BackendDone> RevokeSession(const std::string& token) = 0;

    virtual bool IsReachable() const = 0;
};

}  // namespace propwash::platform
