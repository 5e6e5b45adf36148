#include "online/embedded/EmbeddedBackendGateway.h"

#include <utility>

#include "server/core/BackendService.h"

namespace propwash::platform {
namespace {

server::RequestContext Context() { return {"embedded"}; }

BackendError ToBackendError(const server::ServiceError& error) { return {error.code, error.message}; }

template <class T, class U>
BackendResult<T> Failure(const server::Outcome<U>& outcome) {
    if (outcome.error) return BackendResult<T>::Failure(ToBackendError(*outcome.error));
    return BackendResult<T>::Failure({"InternalError", "Ошибка сервера, попробуйте позже"});
}

BackendResult<BackendSession> ToSession(const server::Outcome<server::SessionInfo>& outcome) {
    if (!outcome.ok()) return Failure<BackendSession>(outcome);
    const server::SessionInfo& info = *outcome.value;
    return BackendResult<BackendSession>::Success(
        {info.sessionToken, info.playerId, info.newlyCreated, info.expiresAtUnix});
}

BackendResult<BackendDone> ToDone(const server::Outcome<server::Unit>& outcome) {
    if (!outcome.ok()) return Failure<BackendDone>(outcome);
    return BackendResult<BackendDone>::Success({});
}

}  // namespace

EmbeddedBackendGateway::EmbeddedBackendGateway(std::unique_ptr<server::BackendService> service)
    : _service(std::move(service)) {}

EmbeddedBackendGateway::~EmbeddedBackendGateway() = default;

BackendResult<BackendSession> EmbeddedBackendGateway::LoginWithEmail(const std::string& email,
                                                                     const std::string& password) {
    return ToSession(_service->LoginWithEmail(Context(), email, password));
}

BackendResult<BackendSession> EmbeddedBackendGateway::LoginWithCustomId(const std::string& customId,
                                                                        bool createAccount) {
    return ToSession(_service->LoginWithCustomId(Context(), customId, createAccount));
}

BackendResult<BackendSession> EmbeddedBackendGateway::RegisterWithEmail(const std::string& email,
                                                                        const std::string& password) {
    return ToSession(_service->RegisterWithEmail(Context(), email, password));
}

BackendResult<BackendDone> EmbeddedBackendGateway::SendAccountRecoveryEmail(const std::string& email,
                                                                            const std::string& titleId) {
    return ToDone(_service->SendAccountRecoveryEmail(Context(), email, titleId));
}

BackendResult<std::map<std::string, std::string>> EmbeddedBackendGateway::GetTitleData(const std::string& token) {
    using TitleData = std::map<std::string, std::string>;
    auto outcome = _service->GetTitleData(token);
    if (!outcome.ok()) return Failure<TitleData>(outcome);
    return BackendResult<TitleData>::Success(std::move(*outcome.value));
}

BackendResult<nlohmann::json> EmbeddedBackendGateway::ExecuteFunction(const std::string& token,
                                                                      const std::string& functionName) {
    auto outcome = _service->ExecuteFunction(token, functionName);
    if (!outcome.ok()) return Failure<nlohmann::json>(outcome);
    return BackendResult<nlohmann::json>::Success(std::move(*outcome.value));
}

BackendResult<std::map<std::string, PlayerDataEntry>> EmbeddedBackendGateway::GetPlayerData(
    const std::string& token) {
    using Entries = std::map<std::string, PlayerDataEntry>;
    auto outcome = _service->GetPlayerData(token);
    if (!outcome.ok()) return Failure<Entries>(outcome);
    Entries entries;
    for (auto& [name, stored] : *outcome.value) entries[name] = {std::move(stored.value), std::move(stored.lastUpdated)};
    return BackendResult<Entries>::Success(std::move(entries));
}

BackendResult<BackendDone> EmbeddedBackendGateway::UpdatePlayerData(const std::string& token,
                                                                    const std::map<std::string, std::string>& data) {
    return ToDone(_service->UpdatePlayerData(token, data));
}

BackendResult<BackendDone> EmbeddedBackendGateway::RevokeSession(const std::string& token) {
    return ToDone(_service->RevokeSession(token));
}

bool EmbeddedBackendGateway::IsReachable() const { return true; }

}  // namespace propwash::platform
