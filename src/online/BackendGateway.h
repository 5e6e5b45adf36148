#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "online/BackendResult.h"
#include "online/BackendSession.h"
#include "online/PlayerDataEntry.h"
#include "online/RequestCancel.h"

namespace propwash::platform {

// One started gateway request: its reply runs exactly once, on whatever thread the request ended
// (possibly before the method returned); `cancel` lets AsyncBackendClient cut it short.
template <class T>
struct GatewayRequest {
    std::shared_ptr<RequestCancel> cancel;
    std::function<void(BackendResult<T>)> reply;
};

// One request per backend call, started by AsyncBackendClient (on a worker thread where there are
// threads). Must be safe to call from several threads at once. Knows nothing of sessions beyond
// passing the token.
class BackendGateway {
public:
    virtual ~BackendGateway() = default;

    virtual void LoginWithEmail(const std::string& email, const std::string& password,
                                GatewayRequest<BackendSession> request) = 0;
    virtual void LoginWithCustomId(const std::string& customId, bool createAccount,
                                   GatewayRequest<BackendSession> request) = 0;
    virtual void RegisterWithEmail(const std::string& email, const std::string& password,
                                   GatewayRequest<BackendSession> request) = 0;
    virtual void LoginWithDeviceCredential(const std::string& deviceCredential,
                                           GatewayRequest<BackendSession> request) = 0;
    virtual void SendAccountRecoveryEmail(const std::string& email, const std::string& titleId,
                                          GatewayRequest<BackendDone> request) = 0;
    virtual void GetTitleData(const std::string& token,
                              GatewayRequest<std::map<std::string, std::string>> request) = 0;
    virtual void ExecuteFunction(const std::string& token, const std::string& functionName,
                                 GatewayRequest<nlohmann::json> request) = 0;
    virtual void GetPlayerData(const std::string& token,
                               GatewayRequest<std::map<std::string, PlayerDataEntry>> request) = 0;
    virtual void UpdatePlayerData(const std::string& token, const std::map<std::string, std::string>& data,
                                  GatewayRequest<BackendDone> request) = 0;
    virtual void DeleteAccount(const std::string& token, const std::string& password,
                               GatewayRequest<BackendDone> request) = 0;
    virtual void ExportAccount(const std::string& token, GatewayRequest<nlohmann::json> request) = 0;
    // With a device credential (not empty), the backend revokes it as well.
    virtual void RevokeSession(const std::string& token, const std::string& deviceCredential,
                               GatewayRequest<BackendDone> request) = 0;

    virtual bool IsReachable() const = 0;
};

}  // namespace propwash::platform
