#include "online/AsyncBackendClient.h"

#include <optional>
#include <type_traits>
#include <utility>

#include "shared/Log.h"
#include "online/BackendAnswers.h"

namespace propwash::platform {

AsyncBackendClient::AsyncBackendClient(std::unique_ptr<BackendGateway> gateway, std::string titleId,
                                       int workerThreads, std::optional<Deadline> deadline)
    : _gateway(std::move(gateway)), _titleId(std::move(titleId)) {
    if (deadline) {
        const bool byHand = static_cast<bool>(deadline->now);
        CallDeadlines::Now now = byHand ? deadline->now : [] { return std::chrono::steady_clock::now(); };
        _deadlines = std::make_unique<CallDeadlines>(deadline->limit, std::move(now));
        if (!byHand) _ticker = std::make_unique<DeadlineTicker>(*_deadlines);
    }
    _workers = std::make_unique<WorkerPool>(workerThreads);
}

AsyncBackendClient::~AsyncBackendClient() { _workers.reset(); }

void AsyncBackendClient::LoginWithEmail(const std::string& email, const std::string& password,
                                        LoginHandler onSuccess, ErrorHandler onError) {
    StartLogin([this, email, password](auto request) { _gateway->LoginWithEmail(email, password, std::move(request)); },
               std::move(onSuccess), std::move(onError));
}

void AsyncBackendClient::LoginWithCustomId(const std::string& customId, bool createAccount,
                                           LoginHandler onSuccess, ErrorHandler onError) {
    StartLogin([this, customId, createAccount](
                   auto request) { _gateway->LoginWithCustomId(customId, createAccount, std::move(request)); },
               std::move(onSuccess), std::move(onError));
}

void AsyncBackendClient::RegisterWithEmail(const std::string& email, const std::string& password,
                                           LoginHandler onSuccess, ErrorHandler onError) {
    StartLogin(
        [this, email, password](auto request) { _gateway->RegisterWithEmail(email, password, std::move(request)); },
        std::move(onSuccess), std::move(onError));
}

void AsyncBackendClient::LoginWithDeviceCredential(const std::string& deviceCredential, LoginHandler onSuccess,
                                                   ErrorHandler onError) {
    StartLogin([this, deviceCredential](
                   auto request) { _gateway->LoginWithDeviceCredential(deviceCredential, std::move(request)); },
               std::move(onSuccess), std::move(onError));
}

void AsyncBackendClient::SendAccountRecoveryEmail(const std::string& email, const std::string& titleId,
                                                  DoneHandler onSuccess, ErrorHandler onError) {
    _workers->Post([this, email, titleId, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
        _gateway->SendAccountRecoveryEmail(
            email, titleId,
            Watched<BackendDone>([onSuccess, onError](BackendResult<BackendDone> result) { Deliver(std::move(result), onSuccess, onError); },
                                 [onError] { BackendAnswers::PostError(BackendError::RequestTimeout(), onError); }));
    });
}

void AsyncBackendClient::GetTitleData(TitleDataHandler onSuccess, ErrorHandler onError) {
    StartSessionCall<std::map<std::string, std::string>>(
        [this](const std::string& token, auto request) { _gateway->GetTitleData(token, std::move(request)); },
        std::move(onSuccess),
        std::move(onError));
}

void AsyncBackendClient::ExecuteFunction(const std::string& functionName, FunctionResultHandler onSuccess,
                                         ErrorHandler onError) {
    StartSessionCall<nlohmann::json>(
        [this, functionName](const std::string& token, auto request) {
            _gateway->ExecuteFunction(token, functionName, std::move(request));
        },
        std::move(onSuccess), std::move(onError));
}

void AsyncBackendClient::GetPlayerData(PlayerDataHandler onSuccess, ErrorHandler onError) {
    StartSessionCall<std::map<std::string, PlayerDataEntry>>(
        [this](const std::string& token, auto request) { _gateway->GetPlayerData(token, std::move(request)); },
        std::move(onSuccess),
        std::move(onError));
}

void AsyncBackendClient::UpdatePlayerData(const std::map<std::string, std::string>& data, DoneHandler onSuccess,
                                          ErrorHandler onError) {
    std::string token = CurrentToken();
    if (token.empty()) {
        BackendAnswers::PostError(BackendError::NotLoggedIn(), std::move(onError));
        return;
    }
    StartUpdates(_updates.Submit(data, std::move(token), {std::move(onSuccess), std::move(onError)}));
}

void AsyncBackendClient::DeleteAccount(const std::string& password, DoneHandler onSuccess, ErrorHandler onError) {
    // The account and its sessions are gone with a success (even one that came too late): the session
    // is forgotten before the answer reaches the game, so nothing more goes out in the name of an
    // account that no longer exists.
    StartSessionCall<BackendDone>(
        [this, password](const std::string& session, auto request) {
            auto reply = std::move(request.reply);
            request.reply = [this, session, reply](BackendResult<BackendDone> result) {
                if (result.Ok()) ForgetSession(session);
                reply(std::move(result));
            };
            _gateway->DeleteAccount(session, password, std::move(request));
        },
        std::move(onSuccess), std::move(onError));
}

void AsyncBackendClient::ExportAccount(FunctionResultHandler onSuccess, ErrorHandler onError) {
    StartSessionCall<nlohmann::json>(
        [this](const std::string& token, auto request) { _gateway->ExportAccount(token, std::move(request)); },
        std::move(onSuccess), std::move(onError));
}

void AsyncBackendClient::Logout() { LogoutAndRevokeDevice({}); }

void AsyncBackendClient::LogoutAndRevokeDevice(const std::string& deviceCredential) {
    std::string token;
    {
        std::lock_guard lock(_sessionMutex);
        token.swap(_sessionToken);
        ++_logoutGeneration;
    }
    if (token.empty()) return;
    _workers->Post([this, token, deviceCredential] { Revoke(token, deviceCredential); });
}

bool AsyncBackendClient::IsReachable() const { return _gateway->IsReachable(); }

bool AsyncBackendClient::IsLoggedIn() const { return !CurrentToken().empty(); }

const std::string& AsyncBackendClient::TitleId() const { return _titleId; }

void AsyncBackendClient::StartLogin(SessionRequest request, LoginHandler onSuccess, ErrorHandler onError) {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(_sessionMutex);
        generation = _logoutGeneration;
    }
    _workers->Post([this, generation, request = std::move(request), onSuccess = std::move(onSuccess),
                    onError = std::move(onError)] {
        auto onAnswer = [this, generation, onSuccess, onError](BackendResult<BackendSession> result) {
            if (!result.Ok()) {
                BackendAnswers::PostError(result.Error(), onError);
                return;
            }
            const BackendSession& session = result.Value();
            if (!InstallSession(session.token, generation)) {
                // Logout() was called while this login was on its way: the player asked to be logged out.
                Revoke(session.token, {});
                BackendAnswers::PostError(BackendError::NotLoggedIn(), onError);
                return;
            }
            Deliver(BackendResult<LoginResult>::Success(
                        {session.playerId, session.newlyCreated, session.deviceCredential}),
                    onSuccess, onError);
        };
        request(Watched<BackendSession>(std::move(onAnswer), [onError] {
            BackendAnswers::PostError(BackendError::RequestTimeout(), onError);
        }));
    });
}

template <class T, class Handler>
void AsyncBackendClient::StartSessionCall(std::function<void(const std::string& token, GatewayRequest<T>)> request,
                                          Handler onSuccess, ErrorHandler onError) {
    std::string token = CurrentToken();
    if (token.empty()) {
        BackendAnswers::PostError(BackendError::NotLoggedIn(), std::move(onError));
        return;
    }
    _workers->Post([this, token, request = std::move(request), onSuccess = std::move(onSuccess),
                    onError = std::move(onError)] {
        auto onAnswer = [this, token, onSuccess, onError](BackendResult<T> result) {
            if (!result.Ok()) {
                BackendError error = result.Error();
                ForgetIfRejected(token, error);
                BackendAnswers::PostError(std::move(error), onError);
                return;
            }
            Deliver(std::move(result), onSuccess, onError);
        };
        request(token, Watched<T>(std::move(onAnswer), [onError] {
                    BackendAnswers::PostError(BackendError::RequestTimeout(), onError);
                }));
    });
}

void AsyncBackendClient::StartUpdates(std::vector<PlayerDataUpdateQueue::Update> updates) {
    for (auto& update : updates) {
        _workers->Post([this, update = std::move(update)]() mutable { RunUpdate(std::move(update)); });
    }
}

void AsyncBackendClient::RunUpdate(PlayerDataUpdateQueue::Update update) {
    auto shared = std::make_shared<PlayerDataUpdateQueue::Update>(std::move(update));
    auto onOverdue = [shared] {
        for (const auto& waiter : shared->waiters) {
            BackendAnswers::PostError(BackendError::RequestTimeout(), waiter.onError);
        }
    };
    // The entries stay busy until the request has ended, cancelled or not: a newer value of them never
    // races an older one still on its way.
    auto onLate = [this, shared] { StartUpdates(_updates.Finish(shared->id)); };
    auto onAnswer = [this, shared](BackendResult<BackendDone> result) { AnswerUpdate(*shared, std::move(result)); };
    _gateway->UpdatePlayerData(shared->sessionToken, shared->data,
                               Watched<BackendDone>(std::move(onAnswer), std::move(onOverdue), std::move(onLate)));
}

void AsyncBackendClient::AnswerUpdate(const PlayerDataUpdateQueue::Update& update, BackendResult<BackendDone> result) {
    std::optional<BackendError> error;
    if (!result.Ok()) {
        error = result.Error();
        ForgetIfRejected(update.sessionToken, *error);
    }
    // Answers go out before the next waiting update starts, so they arrive in call order.
    for (const auto& waiter : update.waiters) {
        if (error) {
            BackendAnswers::PostError(*error, waiter.onError);
        } else {
            Deliver(BackendResult<BackendDone>::Success({}), waiter.onSuccess, waiter.onError);
        }
    }
    StartUpdates(_updates.Finish(update.id));
}

template <class T>
GatewayRequest<T> AsyncBackendClient::Watched(std::function<void(BackendResult<T>)> onAnswer,
                                              std::function<void()> onOverdue, std::function<void()> onLate) {
    GatewayRequest<T> request;
    request.cancel = std::make_shared<RequestCancel>();
    if (!_deadlines) {
        request.reply = std::move(onAnswer);
        return request;
    }
    const std::uint64_t call = _deadlines->Start(request.cancel, std::move(onOverdue));
    if (_ticker) _ticker->CallStarted();
    request.reply = [this, call, onAnswer = std::move(onAnswer), onLate = std::move(onLate)](BackendResult<T> result) {
        if (_deadlines->Answer(call)) {
            onAnswer(std::move(result));
        } else if (onLate) {
            onLate();
        }
    };
    return request;
}

void AsyncBackendClient::ExpireOverdueCalls() {
    if (_deadlines) _deadlines->ExpireOverdue();
}

std::string AsyncBackendClient::CurrentToken() const {
    std::lock_guard lock(_sessionMutex);
    return _sessionToken;
}

bool AsyncBackendClient::InstallSession(const std::string& token, std::uint64_t logoutGeneration) {
    std::lock_guard lock(_sessionMutex);
    if (logoutGeneration != _logoutGeneration) return false;
    _sessionToken = token;
    return true;
}

void AsyncBackendClient::ForgetIfRejected(const std::string& token, BackendError& error) {
    if (error.code != BackendError::NotLoggedInCode) return;
    // One fixed text whatever the backend wrote, because the game compares it.
    error.message = std::string(BackendError::NotLoggedInMessage);
    ForgetSession(token);
}

void AsyncBackendClient::ForgetSession(const std::string& token) {
    std::lock_guard lock(_sessionMutex);
    if (_sessionToken == token) _sessionToken.clear();
}

void AsyncBackendClient::Revoke(const std::string& token, const std::string& deviceCredential) {
    auto onAnswer = [](BackendResult<BackendDone> result) {
        if (!result.Ok() && result.Error().code != BackendError::NotLoggedInCode) {
            Log::Warning("backend: could not revoke a session on logout: " + result.Error().message);
        }
    };
    _gateway->RevokeSession(token, deviceCredential, Watched<BackendDone>(std::move(onAnswer), [] {
        Log::Warning("backend: could not revoke a session on logout: no answer in time");
    }));
}

bool AsyncBackendClient::WaitUntilIdle(std::chrono::milliseconds timeout) { return _workers->WaitUntilIdle(timeout); }

template <class T, class Handler>
void AsyncBackendClient::Deliver(BackendResult<T> result, Handler onSuccess, ErrorHandler onError) {
    if (!result.Ok()) {
        BackendAnswers::PostError(result.Error(), std::move(onError));
        return;
    }
    if constexpr (std::is_same_v<T, BackendDone>) {
        BackendAnswers::PostSuccess(std::move(onSuccess));
    } else {
        BackendAnswers::PostSuccess(std::move(onSuccess), std::move(result.Value()));
    }
}

}  // namespace propwash::platform
