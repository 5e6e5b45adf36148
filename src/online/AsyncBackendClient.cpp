/*
 * Runs blocking gateway requests as tasks on a worker pool and posts their outcomes to the main
 * thread. Logins go through StartLogin(), which installs the new token; calls that need a session
 * go through StartSessionCall(), which copies the current token first; player-data updates pass
 * through a queue that decides what may start now. The token and the logout counter are shared by
 * callers and workers, so they are touched only under _sessionMutex, which is not held during a
 * gateway request.
 */
#include "online/AsyncBackendClient.h"

#include <optional>
#include <type_traits>
#include <utility>

#include "shared/Log.h"
#include "online/BackendAnswers.h"

namespace propwash::platform {

AsyncBackendClient::AsyncBackendClient(std::unique_ptr<BackendGateway> gateway, std::string titleId,
                                       int workerThreads)
    : _gateway(std::move(gateway)),
      _titleId(std::move(titleId)),
      _workers(std::make_unique<WorkerPool>(workerThreads)) {}

AsyncBackendClient::~AsyncBackendClient() { _workers.reset(); }

void AsyncBackendClient::LoginWithEmail(const std::string& email, const std::string& password,
                                        LoginHandler onSuccess, ErrorHandler onError) {
    // The strings are captured by value because the request runs on a worker, possibly after the
    // caller's references are gone.
    StartLogin([this, email, password] { return _gateway->LoginWithEmail(email, password); },
               std::move(onSuccess), std::move(onError));
}

void AsyncBackendClient::LoginWithCustomId(const std::string& customId, bool createAccount,
                                           LoginHandler onSuccess, ErrorHandler onError) {
    StartLogin([this, customId, createAccount] { return _gateway->LoginWithCustomId(customId, createAccount); },
               std::move(onSuccess), std::move(onError));
}

void AsyncBackendClient::RegisterWithEmail(const std::string& email, const std::string& password,
                                           LoginHandler onSuccess, ErrorHandler onError) {
    StartLogin([this, email, password] { return _gateway->RegisterWithEmail(email, password); },
               std::move(onSuccess), std::move(onError));
}

void AsyncBackendClient::SendAccountRecoveryEmail(const std::string& email, const std::string& titleId,
                                                  DoneHandler onSuccess, ErrorHandler onError) {
    // This needs no token, so it bypasses StartSessionCall(), and a failure here leaves the stored
    // session alone.
    _workers->Post([this, email, titleId, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
        Deliver(_gateway->SendAccountRecoveryEmail(email, titleId), onSuccess, onError);
    });
}

void AsyncBackendClient::GetTitleData(TitleDataHandler onSuccess, ErrorHandler onError) {
    StartSessionCall<std::map<std::string, std::string>>(
        [this](const std::string& token) { return _gateway->GetTitleData(token); }, std::move(onSuccess),
        std::move(onError));
}

void AsyncBackendClient::ExecuteFunction(const std::string& functionName, FunctionResultHandler onSuccess,
                                         ErrorHandler onError) {
    StartSessionCall<nlohmann::json>(
        [this, functionName](const std::string& token) { return _gateway->ExecuteFunction(token, functionName); },
        std::move(onSuccess), std::move(onError));
}

void AsyncBackendClient::GetPlayerData(PlayerDataHandler onSuccess, ErrorHandler onError) {
    StartSessionCall<std::map<std::string, PlayerDataEntry>>(
        [this](const std::string& token) { return _gateway->GetPlayerData(token); }, std::move(onSuccess),
        std::move(onError));
}

void AsyncBackendClient::UpdatePlayerData(const std::map<std::string, std::string>& data, DoneHandler onSuccess,
                                          ErrorHandler onError) {
    std::string token = CurrentToken();
    if (token.empty()) {
        // Even this immediate refusal is posted, so the handler never runs inside the call.
        BackendAnswers::PostError(BackendError::NotLoggedIn(), std::move(onError));
        return;
    }
    // The token travels with the data: RunUpdate() sends the one stored in the update, not
    // whichever is current when the update finally starts.
    StartUpdates(_updates.Submit(data, std::move(token), {std::move(onSuccess), std::move(onError)}));
}

void AsyncBackendClient::Logout() {
    std::string token;
    {
        std::lock_guard lock(_sessionMutex);
        // The swap takes the token out and empties the stored one under a single lock, so of two
        // simultaneous logouts only one gets it to revoke.
        token.swap(_sessionToken);
        // Counted up even when there is no session, because a login may still be on its way and
        // InstallSession() must then refuse its token.
        ++_logoutGeneration;
    }
    if (token.empty()) return;
    _workers->Post([this, token] { Revoke(token); });
}

bool AsyncBackendClient::IsReachable() const { return _gateway->IsReachable(); }

bool AsyncBackendClient::IsLoggedIn() const { return !CurrentToken().empty(); }

const std::string& AsyncBackendClient::TitleId() const { return _titleId; }

// Notes the logout counter when the call is made and lets the worker compare it once the answer is
// in. If the login starts at 3 and Logout() raises the counter to 4, the arriving token is revoked
// instead of installed. Two logins in flight are not ordered: the one installed last holds the
// session.
void AsyncBackendClient::StartLogin(SessionRequest request, LoginHandler onSuccess, ErrorHandler onError) {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(_sessionMutex);
        generation = _logoutGeneration;
    }
    _workers->Post([this, generation, request = std::move(request), onSuccess = std::move(onSuccess),
                    onError = std::move(onError)] {
        BackendResult<BackendSession> result = request();
        if (!result.Ok()) {
            BackendAnswers::PostError(result.Error(), onError);
            return;
        }
        const BackendSession& session = result.Value();
        if (!InstallSession(session.token, generation)) {
            // Logout() was called while this login was on its way: the player asked to be logged out.
            Revoke(session.token);
            BackendAnswers::PostError(BackendError::NotLoggedIn(), onError);
            return;
        }
        // The token was installed before this success is posted, so a handler that makes a session
        // call straight away can find it.
        Deliver(BackendResult<LoginResult>::Success({session.playerId, session.newlyCreated}), onSuccess,
                onError);
    });
}

// Callers name T themselves, since it cannot be deduced from a lambda. The token is read once on
// the calling thread, and that copy serves both the request and ForgetIfRejected(), so a later
// login or logout does not change a request already made.
template <class T, class Handler>
void AsyncBackendClient::StartSessionCall(std::function<BackendResult<T>(const std::string& token)> request,
                                          Handler onSuccess, ErrorHandler onError) {
    std::string token = CurrentToken();
    if (token.empty()) {
        BackendAnswers::PostError(BackendError::NotLoggedIn(), std::move(onError));
        return;
    }
    _workers->Post([this, token, request = std::move(request), onSuccess = std::move(onSuccess),
                    onError = std::move(onError)] {
        BackendResult<T> result = request(token);
        if (!result.Ok()) {
            BackendError error = result.Error();
            // Done before the error is posted, so by the time the handler runs the refused token
            // is no longer stored.
            ForgetIfRejected(token, error);
            BackendAnswers::PostError(std::move(error), onError);
            return;
        }
        Deliver(std::move(result), onSuccess, onError);
    });
}

void AsyncBackendClient::StartUpdates(std::vector<PlayerDataUpdateQueue::Update> updates) {
    for (auto& update : updates) {
        _workers->Post([this, update = std::move(update)] { RunUpdate(update); });
    }
}

// One update can carry several waiters, since a replaced update hands its handlers to its
// successor; they all get the same outcome.
void AsyncBackendClient::RunUpdate(const PlayerDataUpdateQueue::Update& update) {
    BackendResult<BackendDone> result = _gateway->UpdatePlayerData(update.sessionToken, update.data);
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
    // Runs after failures too, because this is the step that releases updates waiting behind this
    // one.
    StartUpdates(_updates.Finish(update.id));
}

std::string AsyncBackendClient::CurrentToken() const {
    std::lock_guard lock(_sessionMutex);
    return _sessionToken;
}

// Comparing and storing share one lock, so a Logout() cannot slip between them: it either comes
// first and makes this return false, or comes later and takes the new token.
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
    std::lock_guard lock(_sessionMutex);
    // If token A is refused after a login has installed B, the comparison fails and B stays.
    if (_sessionToken == token) _sessionToken.clear();
}

void AsyncBackendClient::Revoke(const std::string& token) {
    BackendResult<BackendDone> result = _gateway->RevokeSession(token);
    // A not-logged-in answer means the session is already gone, which is what revoking is for.
    // Other failures are only logged, as no handler waits for them.
    if (!result.Ok() && result.Error().code != BackendError::NotLoggedInCode) {
        Log::Warning("backend: could not revoke a session on logout: " + result.Error().message);
    }
}

bool AsyncBackendClient::WaitUntilIdle(std::chrono::milliseconds timeout) { return _workers->WaitUntilIdle(timeout); }

template <class T, class Handler>
void AsyncBackendClient::Deliver(BackendResult<T> result, Handler onSuccess, ErrorHandler onError) {
    if (!result.Ok()) {
        BackendAnswers::PostError(result.Error(), std::move(onError));
        return;
    }
    // BackendDone carries no data and its handler takes no arguments; the discarded branch would
    // not compile for such a handler.
    if constexpr (std::is_same_v<T, BackendDone>) {
        BackendAnswers::PostSuccess(std::move(onSuccess));
    } else {
        BackendAnswers::PostSuccess(std::move(onSuccess), std::move(result.Value()));
    }
}

}  // namespace propwash::platform
