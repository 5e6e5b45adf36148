#include "online/embedded/EmbeddedBackendGateway.h"

#include <utility>

#include "server/core/BackendService.h"

namespace propwash::platform {
namespace {

// The service calls that take a context all get this same fixed label; the others go by the
// session token alone.
server::RequestContext Context() { return {"embedded"}; }

BackendError ToBackendError(const server::ServiceError& error) { return {error.code, error.message}; }

// T is named by the caller while U is deduced, so one helper carries the failure of any outcome
// into the result type the call must reply with. Use it only after ok() was false.
template <class T, class U>
BackendResult<T> Failure(const server::Outcome<U>& outcome) {
    if (outcome.error) return BackendResult<T>::Failure(ToBackendError(*outcome.error));
    // Covers an outcome that is not ok yet carries no error, so the request still gets a reply: a
    // general code and a Russian text that asks to try again later.
    return BackendResult<T>::Failure({"InternalError", "Ошибка сервера, попробуйте позже"});
}

BackendResult<BackendSession> ToSession(const server::Outcome<server::SessionInfo>& outcome) {
    if (!outcome.ok()) return Failure<BackendSession>(outcome);
    // The value may be read only because ok() was checked first.
    const server::SessionInfo& info = *outcome.value;
    // Filled by position, so the order must follow the fields of BackendSession; swapping two
    // values of the same type would still compile.
    return BackendResult<BackendSession>::Success(
        {info.sessionToken, info.playerId, info.newlyCreated, info.expiresAtUnix, info.deviceCredential});
}

BackendResult<BackendDone> ToDone(const server::Outcome<server::Unit>& outcome) {
    if (!outcome.ok()) return Failure<BackendDone>(outcome);
    // BackendDone is left at its defaults, as success is all there is to report.
    return BackendResult<BackendDone>::Success({});
}

}  // namespace

EmbeddedBackendGateway::EmbeddedBackendGateway(std::unique_ptr<server::BackendService> service)
    : _service(std::move(service)) {}

// Defined here, where BackendService is a complete type, which destroying it through the
// unique_ptr requires.
EmbeddedBackendGateway::~EmbeddedBackendGateway() = default;

void EmbeddedBackendGateway::LoginWithEmail(const std::string& email, const std::string& password,
                                            GatewayRequest<BackendSession> request) {
    request.reply(ToSession(_service->LoginWithEmail(Context(), email, password)));
}

void EmbeddedBackendGateway::LoginWithCustomId(const std::string& customId, bool createAccount,
                                               GatewayRequest<BackendSession> request) {
    request.reply(ToSession(_service->LoginWithCustomId(Context(), customId, createAccount)));
}

void EmbeddedBackendGateway::RegisterWithEmail(const std::string& email, const std::string& password,
                                               GatewayRequest<BackendSession> request) {
    request.reply(ToSession(_service->RegisterWithEmail(Context(), email, password)));
}

void EmbeddedBackendGateway::LoginWithDeviceCredential(const std::string& deviceCredential,
                                                       GatewayRequest<BackendSession> request) {
    request.reply(ToSession(_service->LoginWithDeviceCredential(Context(), deviceCredential)));
}

void EmbeddedBackendGateway::SendAccountRecoveryEmail(const std::string& email, const std::string& titleId,
                                                      GatewayRequest<BackendDone> request) {
    request.reply(ToDone(_service->SendAccountRecoveryEmail(Context(), email, titleId)));
}

void EmbeddedBackendGateway::GetTitleData(const std::string& token,
                                          GatewayRequest<std::map<std::string, std::string>> request) {
    using TitleData = std::map<std::string, std::string>;
    auto outcome = _service->GetTitleData(token);
    // Returning the void reply call leaves the method at once, so the success reply below cannot
    // follow a failure reply.
    if (!outcome.ok()) return request.reply(Failure<TitleData>(outcome));
    // The outcome is local and not used again, so its map is moved instead of copied.
    request.reply(BackendResult<TitleData>::Success(std::move(*outcome.value)));
}

void EmbeddedBackendGateway::ExecuteFunction(const std::string& token, const std::string& functionName,
                                             GatewayRequest<nlohmann::json> request) {
    auto outcome = _service->ExecuteFunction(token, functionName);
    if (!outcome.ok()) return request.reply(Failure<nlohmann::json>(outcome));
    // The service already returns JSON, so it is handed on as it is.
    request.reply(BackendResult<nlohmann::json>::Success(std::move(*outcome.value)));
}

void EmbeddedBackendGateway::GetPlayerData(const std::string& token,
                                           GatewayRequest<std::map<std::string, PlayerDataEntry>> request) {
    using Entries = std::map<std::string, PlayerDataEntry>;
    auto outcome = _service->GetPlayerData(token);
    if (!outcome.ok()) return request.reply(Failure<Entries>(outcome));
    Entries entries;
    // The service's entry type is not PlayerDataEntry, so the map is rebuilt entry by entry. The
    // strings are moved out of the local outcome, and the braces follow the field order: value,
    // then lastUpdated.
    for (auto& [name, stored] : *outcome.value) entries[name] = {std::move(stored.value), std::move(stored.lastUpdated)};
    request.reply(BackendResult<Entries>::Success(std::move(entries)));
}

void EmbeddedBackendGateway::UpdatePlayerData(const std::string& token, const std::map<std::string, std::string>& data,
                                              GatewayRequest<BackendDone> request) {
    request.reply(ToDone(_service->UpdatePlayerData(token, data)));
}

void EmbeddedBackendGateway::DeleteAccount(const std::string& token, const std::string& password,
                                           GatewayRequest<BackendDone> request) {
    // Unlike the other calls made with a session token, this one also passes the context.
    request.reply(ToDone(_service->DeleteAccount(Context(), token, password)));
}

void EmbeddedBackendGateway::ExportAccount(const std::string& token, GatewayRequest<nlohmann::json> request) {
    auto outcome = _service->ExportAccount(token);
    if (!outcome.ok()) return request.reply(Failure<nlohmann::json>(outcome));
    request.reply(BackendResult<nlohmann::json>::Success(std::move(*outcome.value)));
}

void EmbeddedBackendGateway::RevokeSession(const std::string& token, const std::string& deviceCredential,
                                           GatewayRequest<BackendDone> request) {
    // An empty credential means there is no device login to revoke, so only the session goes.
    // Otherwise one service call receives both the token and the credential.
    if (deviceCredential.empty()) return request.reply(ToDone(_service->RevokeSession(token)));
    request.reply(ToDone(_service->RevokeSessionAndDevice(token, deviceCredential)));
}

// The service lives in this process and is owned by the gateway, so the state of the network does
// not matter.
bool EmbeddedBackendGateway::IsReachable() const { return true; }

}  // namespace propwash::platform
