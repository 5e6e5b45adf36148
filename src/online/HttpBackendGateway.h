/*
 * Declares a gateway that turns backend calls into HTTP posts. Its request methods take the call's
 * inputs and a GatewayRequest that carries the reply. The private part is built around Send, which
 * works over the owned transport: ReadAnswer takes the raw status and body to JSON or an error,
 * and a static reader takes that to the result type of the call.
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
    HttpBackendGateway(ServerEndpoint endpoint, HttpBackendSettings settings);
    // Takes ownership of a ready transport, so the gateway can run over any HttpTransport. Being
    // explicit, it keeps a unique_ptr from silently becoming a gateway.
    explicit HttpBackendGateway(std::unique_ptr<HttpTransport> transport);
    ~HttpBackendGateway() override;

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

    bool IsReachable() const override;

private:
    // Sends the body and replies with what `read` makes of the answer's "data" object (or its error).
    template <class T>
    void Send(HttpTransport::Request request, const nlohmann::json& body, GatewayRequest<T> call,
              BackendResult<T> (*read)(BackendResult<nlohmann::json>));
    // Accepts an Answer only, so an Outcome that holds a BackendError has to be dealt with before
    // this point.
    static BackendResult<nlohmann::json> ReadAnswer(const HttpTransport::Answer& response);

    // The readers receive the whole BackendResult, not just its JSON, so an error can pass through
    // them into the call's own type. Send deduces T from both the request and the reader, so a
    // pair that disagrees does not compile.
    static BackendResult<BackendSession> ToSession(BackendResult<nlohmann::json> answer);
    static BackendResult<BackendDone> ToDone(BackendResult<nlohmann::json> answer);
    static BackendResult<std::map<std::string, std::string>> ToTitleData(BackendResult<nlohmann::json> answer);
    static BackendResult<nlohmann::json> ToExport(BackendResult<nlohmann::json> answer);
    // Has the same signature as ToExport, so the compiler does not notice if one is passed to Send
    // in place of the other.
    static BackendResult<nlohmann::json> ToFunctionResult(BackendResult<nlohmann::json> answer);
    static BackendResult<std::map<std::string, PlayerDataEntry>> ToEntries(BackendResult<nlohmann::json> answer);

    // Sole owner: the transport dies with the gateway, so no Post may still be using it then.
    std::unique_ptr<HttpTransport> _transport;
};

}  // namespace propwash::platform
