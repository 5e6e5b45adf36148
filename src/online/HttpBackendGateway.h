#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>

#include "online/BackendGateway.h"
#include "online/HttpBackendSettings.h"
#include "online/ServerEndpoint.h"

namespace propwash::platform {

// propwash-server's HTTP+JSON routes over cpp-httplib. Each worker thread borrows its own connection
// (kept alive between requests); https connections always verify the certificate and the host name.
class HttpBackendGateway : public BackendGateway {
public:
    HttpBackendGateway(ServerEndpoint endpoint, HttpBackendSettings settings);
    ~HttpBackendGateway() override;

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

    // The device has a network interface fit for the server (loopback for a local server) and the
    // latest request did not fail in transport.
    bool IsReachable() const override;

private:
    // The "data" object of a 200 answer, or the error the request ended with.
    BackendResult<nlohmann::json> Post(const std::string& route, const nlohmann::json& body,
                                       const std::string& token);
    BackendResult<nlohmann::json> ReadAnswer(const httplib::Response& response) const;
    BackendError TransportFailure(httplib::Error error, std::chrono::milliseconds elapsed) const;

    std::unique_ptr<httplib::ClientImpl> BorrowConnection();
    void ReturnConnection(std::unique_ptr<httplib::ClientImpl> connection);
    std::unique_ptr<httplib::ClientImpl> OpenConnection() const;

    static BackendResult<BackendSession> ToSession(BackendResult<nlohmann::json> answer);
    static BackendResult<BackendDone> ToDone(BackendResult<nlohmann::json> answer);

    ServerEndpoint _endpoint;
    HttpBackendSettings _settings;
    std::mutex _poolMutex;
    std::vector<std::unique_ptr<httplib::ClientImpl>> _idleConnections;
    std::atomic<bool> _lastTransportOk{true};
};

}  // namespace propwash::platform
