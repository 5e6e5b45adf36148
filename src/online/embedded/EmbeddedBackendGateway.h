#pragma once

#include <memory>

#include "online/BackendGateway.h"

namespace propwash::server {
class BackendService;
}

namespace propwash::platform {

// The backend service itself, in this process: each request is a direct call into the server core
// (the same code propwash-server runs), made on the embedded client's worker thread.
class EmbeddedBackendGateway : public BackendGateway {
public:
    explicit EmbeddedBackendGateway(std::unique_ptr<server::BackendService> service);
    ~EmbeddedBackendGateway() override;

    BackendResult<BackendSession> LoginWithEmail(const std::string& email, const std::string& password) override;
    BackendResult<BackendSession> LoginWithCustomId(const std::string& customId, bool createAccount) override;
    BackendResult<BackendSession> RegisterWithEmail(const std::string& email, const std::string& password) override;
    BackendResult<BackendDone> SendAccountRecoveryEmail(const std::string& email, const std::string& titleId) override;
    BackendResult<std::map<std::string, std::string>> GetTitleData(const std::string& token) override;
    BackendResult<nlohmann::json> ExecuteFunction(const std::string& token, const std::string& functionName) override;
    BackendResult<std::map<std::string, PlayerDataEntry>> GetPlayerData(const std::string& token) override;
    BackendResult<BackendDone> UpdatePlayerData(const std::string& token,
                                                const std::map<std::string, std::string>& data) override;
    BackendResult<BackendDone> RevokeSession(const std::string& token) override;

    // Nothing stands between the game and its own backend.
    bool IsReachable() const override;

private:
    std::unique_ptr<server::BackendService> _service;
};

}  // namespace propwash::platform
