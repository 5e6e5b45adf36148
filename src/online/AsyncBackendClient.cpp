/*
 * Runs backend calls on worker threads and posts their answers to the game's handlers. A session
 * call takes a snapshot of token and epoch, binds its handlers to that epoch and posts a job; the
 * job hands the gateway a request made by Watched, which lets either the answer or the deadline
 * through, not both. Token, player id and log-out count are shared between threads and guarded by
 * _sessionMutex, and the epoch moves on under the same lock. Player data updates take a detour
 * through a queue, which has to be told of every finished update before it lets the next ones go.
 */
#include "online/AsyncBackendClient.h"

#include <optional>
#include <type_traits>
#include <utility>

#include "shared/Log.h"
#include "online/BackendAnswers.h"

namespace propwash::platform {

// Deadlines are optional, and without them a call waits for its answer as long as the gateway
// does.
AsyncBackendClient::AsyncBackendClient(std::unique_ptr<BackendGateway> gateway, std::string titleId,
                                       int workerThreads, std::optional<Deadline> deadline)
    : _gateway(std::move(gateway)), _titleId(std::move(titleId)) {
    if (deadline) {
        // A clock given by the caller means that time is moved by hand: no ticker is made, and
        // expiring overdue calls is left to ExpireOverdueCalls().
        const bool byHand = static_cast<bool>(deadline->now);
        CallDeadlines::Now now = byHand ? deadline->now : [] { return std::chrono::steady_clock::now(); };
        _deadlines = std::make_unique<CallDeadlines>(deadline->limit, std::move(now));
        if (!byHand) _ticker = std::make_unique<DeadlineTicker>(*_deadlines);
    }
    _workers = std::make_unique<WorkerPool>(workerThreads);
}

// Jobs hold a bare this, so the pool is let go first, while the gateway, the queue and the
// deadlines that they use still exist.
AsyncBackendClient::~AsyncBackendClient() { _workers.reset(); }

// The login methods differ only in the gateway call; StartLogin does the rest. Their arguments are
// copied into the job because the caller's strings may be gone by the time a worker runs it.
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

// Needs no session and so is not bound to an epoch: the answer still arrives if the player logs in
// or out in the meantime.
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

// The name is captured by value, as the job outlives this call; the token is passed in by
// StartSessionCall.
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

// Posts nothing of its own: the queue takes the data and returns the updates that may start now.
// One whose entries are still busy waits until a later Finish hands it out.
void AsyncBackendClient::UpdatePlayerData(const std::map<std::string, std::string>& data, DoneHandler onSuccess,
                                          ErrorHandler onError) {
    Session session = CurrentSession();
    if (session.token.empty()) {
        BackendAnswers::PostError(BackendError::NotLoggedIn(), std::move(onError));
        return;
    }
    // The handlers are bound to the epoch now, when the game asks, and not when the update is
    // sent, which may be much later.
    PlayerDataUpdateQueue::Waiter waiter{
        SessionEpoch::BindSuccess(_epoch, session.epoch, std::move(onSuccess), onError),
        SessionEpoch::BindError(_epoch, session.epoch, onError)};
    StartUpdates(_updates.Submit(data, std::move(session.token), session.epoch, std::move(waiter)));
}

// Does not use StartSessionCall, because its success ends the very session that it was asked in,
// so success and failure belong to different epochs.
void AsyncBackendClient::DeleteAccount(const std::string& password, DoneHandler onSuccess, ErrorHandler onError) {
    const Session session = CurrentSession();
    if (session.token.empty()) {
        BackendAnswers::PostError(BackendError::NotLoggedIn(), std::move(onError));
        return;
    }
    // The account and its sessions are gone with a success (even one that came too late): the session
    // ends before the answer reaches the game, so nothing more goes out in the name of an account that
    // no longer exists and no answer of it is taken for a later session's. The deletion's own success
    // belongs to the epoch it began; a failure, to the session it was asked in.
    ErrorHandler failed = SessionEpoch::BindError(_epoch, session.epoch, onError);
    _workers->Post([this, session, password, onSuccess = std::move(onSuccess), onError = std::move(onError),
                    failed = std::move(failed)] {
        auto onAnswer = [this, session, onSuccess, onError, failed](BackendResult<BackendDone> result) {
            if (!result.Ok()) {
                BackendError error = result.Error();
                ForgetIfRejected(session.token, error);
                BackendAnswers::PostError(std::move(error), failed);
                return;
            }
            // Ends the session first and returns the epoch that this began. Bound to the old
            // epoch, the success would count as the answer of a session that is over.
            const std::optional<std::uint64_t> ended = EndSession(session);
            // Empty when a log-out or another login has already moved the epoch on. The plain
            // onError is used because the bound one belongs to an epoch that has passed.
            if (!ended) return BackendAnswers::PostError(BackendError::SessionEnded(), onError);
            BackendAnswers::PostSuccess(SessionEpoch::BindSuccess(_epoch, *ended, onSuccess, onError));
        };
        _gateway->DeleteAccount(session.token, password, Watched<BackendDone>(std::move(onAnswer), [failed] {
                                    BackendAnswers::PostError(BackendError::RequestTimeout(), failed);
                                }));
    });
}

void AsyncBackendClient::ExportAccount(FunctionResultHandler onSuccess, ErrorHandler onError) {
    StartSessionCall<nlohmann::json>(
        [this](const std::string& token, auto request) { _gateway->ExportAccount(token, std::move(request)); },
        std::move(onSuccess), std::move(onError));
}

void AsyncBackendClient::Logout() { LogoutAndRevokeDevice({}); }

// The session ends here at once and the backend is told later by a worker, so IsLoggedIn() turns
// false without waiting for the network.
void AsyncBackendClient::LogoutAndRevokeDevice(const std::string& deviceCredential) {
    std::string token;
    {
        std::lock_guard lock(_sessionMutex);
        // Swapping takes the token out under the lock, so of two log-outs at the same time only
        // one gets it to revoke.
        token.swap(_sessionToken);
        _sessionPlayerId.clear();
        // Counted even when nobody is logged in: a login still on its way noted the old number,
        // and InstallSession will turn its session away.
        ++_logoutGeneration;
        _epoch->Advance();
    }
    if (token.empty()) return;
    _workers->Post([this, token, deviceCredential] { Revoke(token, deviceCredential); });
}

bool AsyncBackendClient::IsReachable() const { return _gateway->IsReachable(); }

// Tells whether a token is held, not whether the backend would still accept it.
bool AsyncBackendClient::IsLoggedIn() const { return !CurrentSession().token.empty(); }

const std::string& AsyncBackendClient::TitleId() const { return _titleId; }

// The log-out count is noted when the game asks, not when the worker starts, so a log-out while
// the job is still queued also voids the login.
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
            // The session is in place before the success is posted, so a handler that makes a
            // session call right away finds the token.
            if (!InstallSession(session, generation)) {
                // Logout() was called while this login was on its way: the player asked to be logged out,
                // and the answer belongs to what came before.
                Revoke(session.token, {});
                BackendAnswers::PostError(BackendError::SessionEnded(), onError);
                return;
            }
            // The game gets the player id, the new-account flag and the device credential; the
            // session token stays in this class.
            Deliver(BackendResult<LoginResult>::Success(
                        {session.playerId, session.newlyCreated, session.deviceCredential}),
                    onSuccess, onError);
        };
        request(Watched<BackendSession>(std::move(onAnswer), [onError] {
            BackendAnswers::PostError(BackendError::RequestTimeout(), onError);
        }));
    });
}

// The common path of calls that need a session. Token and epoch are those of the moment of asking:
// if another player logs in before the worker starts, the call still goes out with the old token,
// and its handlers stay tied to the old epoch.
template <class T, class Handler>
void AsyncBackendClient::StartSessionCall(std::function<void(const std::string& token, GatewayRequest<T>)> request,
                                          Handler onSuccess, ErrorHandler onError) {
    const Session session = CurrentSession();
    if (session.token.empty()) {
        BackendAnswers::PostError(BackendError::NotLoggedIn(), std::move(onError));
        return;
    }
    // Has to come before the next statement, which moves onError away; here it is still copied.
    auto bound = SessionEpoch::BindSuccess(_epoch, session.epoch, std::function(std::move(onSuccess)), onError);
    onError = SessionEpoch::BindError(_epoch, session.epoch, std::move(onError));
    _workers->Post([this, token = session.token, request = std::move(request), onSuccess = std::move(bound),
                    onError = std::move(onError)] {
        auto onAnswer = [this, token, onSuccess, onError](BackendResult<T> result) {
            if (!result.Ok()) {
                BackendError error = result.Error();
                // The token the call was made with goes along, so that the late refusal of an old
                // session does not end a newer one.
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

// Each update is a job of its own, so several may run side by side on different workers.
void AsyncBackendClient::StartUpdates(std::vector<PlayerDataUpdateQueue::Update> updates) {
    for (auto& update : updates) {
        _workers->Post([this, update = std::move(update)]() mutable { RunUpdate(std::move(update)); });
    }
}

// The epoch is checked again on the worker, since an update may have waited behind others for
// longer than its session lasted.
void AsyncBackendClient::RunUpdate(PlayerDataUpdateQueue::Update update) {
    if (!_epoch->IsCurrent(update.sessionEpoch)) {
        // Queued before a log-out or another login: the player's data of that session stays unsent
        // rather than go out after the player has left it.
        for (const auto& waiter : update.waiters)
            BackendAnswers::PostError(BackendError::SessionEnded(), waiter.onError);
        // An unsent update must be finished too, or its entries would stay busy and the updates
        // waiting for them would never start.
        StartUpdates(_updates.Finish(update.id));
        return;
    }
    // Three callbacks need the same update after this method has returned, so they share its
    // ownership.
    auto shared = std::make_shared<PlayerDataUpdateQueue::Update>(std::move(update));
    // Tells the waiters but does not finish the update: that is left to the reply, through onLate.
    auto onOverdue = [shared] {
        for (const auto& waiter : shared->waiters) {
            BackendAnswers::PostError(BackendError::RequestTimeout(), waiter.onError);
        }
    };
    // The entries stay busy until the request has ended, cancelled or not: a newer value of them never
    // races an older one still on its way.
    auto onLate = [this, shared] { StartUpdates(_updates.Finish(shared->id)); };
    // A reply in time ends in AnswerUpdate and a late one in onLate. Both call Finish, so the
    // entries are released either way.
    auto onAnswer = [this, shared](BackendResult<BackendDone> result) { AnswerUpdate(*shared, std::move(result)); };
    _gateway->UpdatePlayerData(shared->sessionToken, shared->data,
                               Watched<BackendDone>(std::move(onAnswer), std::move(onOverdue), std::move(onLate)));
}

// One update can carry several waiters, and each of them gets the same outcome.
void AsyncBackendClient::AnswerUpdate(const PlayerDataUpdateQueue::Update& update, BackendResult<BackendDone> result) {
    std::optional<BackendError> error;
    if (!result.Ok()) {
        error = result.Error();
        // Done once and before the loop, so that every waiter gets the fixed message and the token
        // is forgotten by the time they hear of it.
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

// Builds the request for one gateway call. It is called inside the job, so the deadline runs from
// the moment the call goes out; time spent waiting for a free worker does not count.
template <class T>
GatewayRequest<T> AsyncBackendClient::Watched(std::function<void(BackendResult<T>)> onAnswer,
                                              std::function<void()> onOverdue, std::function<void()> onLate) {
    GatewayRequest<T> request;
    request.cancel = std::make_shared<RequestCancel>();
    // Without deadlines nothing can be overdue or late: those two callbacks are dropped and each
    // reply goes straight to onAnswer.
    if (!_deadlines) {
        request.reply = std::move(onAnswer);
        return request;
    }
    const std::uint64_t call = _deadlines->Start(request.cancel, std::move(onOverdue));
    // The ticker is told only once the call is registered, so that it has something to watch.
    if (_ticker) _ticker->CallStarted();
    request.reply = [this, call, onAnswer = std::move(onAnswer), onLate = std::move(onLate)](BackendResult<T> result) {
        // Answer() says whether the call was still open. If its deadline came first, the game
        // already has its timeout error, so the result is dropped and only onLate runs.
        if (_deadlines->Answer(call)) {
            onAnswer(std::move(result));
        } else if (onLate) {
            onLate();
        }
    };
    return request;
}

// Does nothing when the client was made without a deadline.
void AsyncBackendClient::ExpireOverdueCalls() {
    if (_deadlines) _deadlines->ExpireOverdue();
}

// Token and epoch are read under one lock, so the pair belongs to the same session.
AsyncBackendClient::Session AsyncBackendClient::CurrentSession() const {
    std::lock_guard lock(_sessionMutex);
    return {_sessionToken, _epoch->Current()};
}

// Returns false, with nothing changed, when a log-out came after the login was asked for.
bool AsyncBackendClient::InstallSession(const BackendSession& session, std::uint64_t logoutGeneration) {
    std::lock_guard lock(_sessionMutex);
    if (logoutGeneration != _logoutGeneration) return false;
    // A live session of the same player renewed (the login right after a registration) keeps the
    // epoch: the answers of the session it replaces are still that player's own. After the backend
    // refused the session, a new login begins anew: the old one's late refusals are no longer news.
    const bool renewed = !_sessionToken.empty() && !session.playerId.empty() && session.playerId == _sessionPlayerId;
    // After a registration, a login by the same player keeps the epoch and the answers still on
    // their way. Another player, an empty player id or a token already cleared moves it on and
    // leaves those answers behind.
    if (!renewed) _epoch->Advance();
    _sessionToken = session.token;
    _sessionPlayerId = session.playerId;
    return true;
}

// Changes the error in place, so it has to run before the error is posted. Errors with other codes
// pass through untouched.
void AsyncBackendClient::ForgetIfRejected(const std::string& token, BackendError& error) {
    if (error.code != BackendError::NotLoggedInCode) return;
    // One fixed text whatever the backend wrote, because the game compares it.
    error.message = std::string(BackendError::NotLoggedInMessage);
    ForgetSession(token);
}

void AsyncBackendClient::ForgetSession(const std::string& token) {
    std::lock_guard lock(_sessionMutex);
    // Clears the token only if it is still the one refused. Player id and epoch stay, so other
    // answers of that session are still accepted, and the empty token makes the next login count
    // as a new session.
    if (_sessionToken == token) _sessionToken.clear();
}

// The check, the clearing and the new epoch share one lock, so no login can slip in between. The
// result is the epoch after the session's end, or empty if the session was already over.
std::optional<std::uint64_t> AsyncBackendClient::EndSession(const Session& session) {
    std::lock_guard lock(_sessionMutex);
    if (!_epoch->IsCurrent(session.epoch)) return std::nullopt;
    if (_sessionToken == session.token) _sessionToken.clear();
    _sessionPlayerId.clear();
    _epoch->Advance();
    return _epoch->Current();
}

// Serves log-outs and logins that came too late. The game has nothing to wait for, so a failure is
// only logged.
void AsyncBackendClient::Revoke(const std::string& token, const std::string& deviceCredential) {
    auto onAnswer = [](BackendResult<BackendDone> result) {
        // A refusal for not being logged in means that the session is already gone, which is what
        // was wanted, so it is no cause for a warning.
        if (!result.Ok() && result.Error().code != BackendError::NotLoggedInCode) {
            Log::Warning("backend: could not revoke a session on logout: " + result.Error().message);
        }
    };
    _gateway->RevokeSession(token, deviceCredential, Watched<BackendDone>(std::move(onAnswer), [] {
        Log::Warning("backend: could not revoke a session on logout: no answer in time");
    }));
}

bool AsyncBackendClient::WaitUntilIdle(std::chrono::milliseconds timeout) { return _workers->WaitUntilIdle(timeout); }

// The last step of a successful call, and of failures that need no look at the session.
template <class T, class Handler>
void AsyncBackendClient::Deliver(BackendResult<T> result, Handler onSuccess, ErrorHandler onError) {
    if (!result.Ok()) {
        BackendAnswers::PostError(result.Error(), std::move(onError));
        return;
    }
    // A BackendDone carries no value, so its handler is called without an argument. The choice is
    // made at compile time because the other branch would not fit such a handler.
    if constexpr (std::is_same_v<T, BackendDone>) {
        BackendAnswers::PostSuccess(std::move(onSuccess));
    } else {
        BackendAnswers::PostSuccess(std::move(onSuccess), std::move(result.Value()));
    }
}

}  // namespace propwash::platform
