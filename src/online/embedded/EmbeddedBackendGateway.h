#pragma once

#include <memory>

#include "online/BackendGateway.h"

namespace propwash::server {
class BackendService;
}

namespace propwash::platform {

// The backend service itself, in this process: each request is a direct call into the server core
// (the same code propwash-server runs), made on the embedded client's worker thread, which replies
// before it returns. Nothing to cancel: no network lies between.
class EmbeddedBackendGateway : public BackendGateway {
public:
    explicit EmbeddedBackendGateway(std::unique_ptr<server::BackendService> service);
    ~EmbeddedBackendGateway() override;

    void LoginWithEmail(const std::string& email, const std::string& password,
                        GatewayRequest<BackendSession> request) override;
    void LoginWithCustomId(const std::string& customId, bool createAccount,
                           GatewayRequest<BackendSession> request) override;
    void RegisterWithEmail(const std::string& email, const std::string& password,
                           GatewayRequest<BackendSession> request) override;
    void LoginWithDeviceCredential(const std::string& deviceCredential,
                                   GatewayRequest<BackendSession> request) override;
    void SendAccountRecoveryEmail(const std::string& email, const std::string& titleId,
                                  GatewayRequest<BackendDone> request) override;
    void GetTitleData(const std::string& token, GatewayRequest<std::map<std::string, std::string>> request) override;
    void ExecuteFunction(const std::string& token, const std::string& functionName,
                         GatewayRequest<nlohmann::json> request) override;
    void GetPlayerData(const std::string& token,
                       GatewayRequest<std::map<std::string, PlayerDataEntry>> request) override;
    void UpdatePlayerData(const std::string& token, const std::map<std::string, std::string>& data,
                          GatewayRequest<BackendDone> request) override;
    void DeleteAccount(const std::string& token, const std::string& password,
                       GatewayRequest<BackendDone> request) override;
    void ExportAccount(const std::string& token, GatewayRequest<nlohmann::json> request) override;
    void RevokeSession(const std::string& token, const std::string& deviceCredential,
                       GatewayRequest<BackendDone> request) override;

    // Nothing stands between the game and its own backend.
    bool IsReachable() const override;

private:
    std::unique_ptr<server::BackendService> _service;
};

}  // namespace propwash::platform
