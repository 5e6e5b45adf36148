/*
 * Offers the server's routes as synchronous calls: each request returns its BackendResult once the
 * transport has answered or failed. The login and registration calls yield a BackendSession, whose
 * token the caller keeps and passes to the calls that need one. Between requests the class holds
 * nothing but its transport.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "online/BackendGateway.h"
#include "online/HttpBackendSettings.h"
#include "online/HttpTransport.h"
#include "online/ServerEndpoint.h"

namespace propwash::platform {

// propwash-server's HTTP+JSON routes: the request bodies and the reading of the answers, over the
// build's HttpTransport (cpp-httplib natively, the browser in a page).
class HttpBackendGateway : public BackendGateway {
public:
    // Obtains the transport from HttpTransport::For and delegates to the constructor below.
    HttpBackendGateway(ServerEndpoint endpoint, HttpBackendSettings settings);
    // Takes ownership of a ready transport, which must not be null because requests and
    // IsReachable() use it unchecked.
    explicit HttpBackendGateway(std::unique_ptr<HttpTransport> transport);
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

    bool IsReachable() const override;

private:
    // The "data" object of a 200 answer, or the error the request ended with.
    BackendResult<nlohmann::json> Post(const std::string& route, const nlohmann::json& body,
                                       const std::string& token);
    // Needs only the response, so it is static, as are the two converters below.
    static BackendResult<nlohmann::json> ReadAnswer(const HttpTransport::Answer& response);

    // A failed answer passes through both converters with its error unchanged; only a successful
    // one is examined or discarded.
    static BackendResult<BackendSession> ToSession(BackendResult<nlohmann::json> answer);
    static BackendResult<BackendDone> ToDone(BackendResult<nlohmann::json> answer);

    std::unique_ptr<HttpTransport> _transport;
};

}  // namespace propwash::platform
