#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/WorkerPool.h"
#include "online/BackendClient.h"
#include "online/BackendGateway.h"
#include "online/CallDeadlines.h"
#include "online/DeadlineTicker.h"
#include "online/PlayerDataUpdateQueue.h"
#include "online/SessionEpoch.h"

namespace propwash::platform {

// Starts a BackendGateway's requests on worker threads (in a page, from the main loop's queue) and
// delivers every answer through MainThreadQueue. Owns the session token, the not-logged-in rule, the
// per-entry update order and the calls' deadline, so the HTTP and the embedded client behave alike.
// With a deadline, a call not answered in time is cancelled and fails as "Request timeout"; its late
// answer is dropped, and an update's entries stay busy until its cancelled request has ended.
// Every answer of a session call is bound to the session it was made under: once that session has
// ended (a log-out, a login into another player, the account's deletion) the answer reaches the game as
// BackendError::SessionEnded(), and an update still waiting then is never sent at all (it could
// only go out in the name of a session the player has left). Destruction waits for requests
// already made.
class AsyncBackendClient : public BackendClient {
public:
    struct Deadline {
        std::chrono::milliseconds limit{10000};
        // Empty: the steady clock, watched by the client itself. Set (tests): time moves by hand and
        // ExpireOverdueCalls() looks at it.
        CallDeadlines::Now now;
    };

    AsyncBackendClient(std::unique_ptr<BackendGateway> gateway, std::string titleId, int workerThreads,
                       std::optional<Deadline> deadline = std::nullopt);
    ~AsyncBackendClient() override;

    void LoginWithEmail(const std::string& email, const std::string& password, LoginHandler onSuccess,
                        ErrorHandler onError) override;
    void LoginWithCustomId(const std::string& customId, bool createAccount, LoginHandler onSuccess,
                           ErrorHandler onError) override;
    void RegisterWithEmail(const std::string& email, const std::string& password, LoginHandler onSuccess,
                           ErrorHandler onError) override;
    void LoginWithDeviceCredential(const std::string& deviceCredential, LoginHandler onSuccess,
                                   ErrorHandler onError) override;
    void SendAccountRecoveryEmail(const std::string& email, const std::string& titleId, DoneHandler onSuccess,
                                  ErrorHandler onError) override;
    void GetTitleData(TitleDataHandler onSuccess, ErrorHandler onError) override;
    void ExecuteFunction(const std::string& functionName, FunctionResultHandler onSuccess,
                         ErrorHandler onError) override;
    void GetPlayerData(PlayerDataHandler onSuccess, ErrorHandler onError) override;
    void UpdatePlayerData(const std::map<std::string, std::string>& data, DoneHandler onSuccess,
                          ErrorHandler onError) override;
    void DeleteAccount(const std::string& password, DoneHandler onSuccess, ErrorHandler onError) override;
    void ExportAccount(FunctionResultHandler onSuccess, ErrorHandler onError) override;
    void Logout() override;
    void LogoutAndRevokeDevice(const std::string& deviceCredential) override;

    bool IsReachable() const override;
    bool IsLoggedIn() const override;
    const std::string& TitleId() const override;
    bool WaitUntilIdle(std::chrono::milliseconds timeout) override;

    // Fails the calls past their deadline now; for a client whose clock is moved by hand.
    void ExpireOverdueCalls();

private:
    struct Session {
        std::string token;  // empty: none
        std::uint64_t epoch = 0;
    };
    using SessionRequest = std::function<void(GatewayRequest<BackendSession>)>;

    void StartLogin(SessionRequest request, LoginHandler onSuccess, ErrorHandler onError);
    template <class T, class Handler>
    void StartSessionCall(std::function<void(const std::string& token, GatewayRequest<T>)> request,
                          Handler onSuccess, ErrorHandler onError);
    void StartUpdates(std::vector<PlayerDataUpdateQueue::Update> updates);
    void RunUpdate(PlayerDataUpdateQueue::Update update);
    void AnswerUpdate(const PlayerDataUpdateQueue::Update& update, BackendResult<BackendDone> result);

    // A gateway request under the deadline: `onAnswer` gets the answer if it came in time; else
    // `onOverdue` runs at the deadline and `onLate` (if any) gets the answer whenever it ends.
    template <class T>
    GatewayRequest<T> Watched(std::function<void(BackendResult<T>)> onAnswer, std::function<void()> onOverdue,
                              std::function<void()> onLate = nullptr);

    Session CurrentSession() const;
    bool InstallSession(const BackendSession& session, std::uint64_t logoutGeneration);
    // A session the backend refused is forgotten, unless a newer login has replaced it meanwhile.
    // The refusal itself is still the session's own answer.
    void ForgetIfRejected(const std::string& token, BackendError& error);
    void Revoke(const std::string& token, const std::string& deviceCredential);
    void ForgetSession(const std::string& token);
    // Ends the session for good (its account is gone); returns the epoch that begins, or nothing when
    // the session had already ended otherwise.
    std::optional<std::uint64_t> EndSession(const Session& session);

    template <class T, class Handler>
    static void Deliver(BackendResult<T> result, Handler onSuccess, ErrorHandler onError);

    std::unique_ptr<BackendGateway> _gateway;
    std::string _titleId;
    mutable std::mutex _sessionMutex;
    std::string _sessionToken;
    std::string _sessionPlayerId;  // of the last session installed; kept when the backend refuses it
    std::uint64_t _logoutGeneration = 0;
    // Shared with the answers' handlers, which may run after the client is gone.
    std::shared_ptr<SessionEpoch> _epoch = std::make_shared<SessionEpoch>();
    PlayerDataUpdateQueue _updates;
    std::unique_ptr<CallDeadlines> _deadlines;
    std::unique_ptr<DeadlineTicker> _ticker;  // after the workers: it cuts short what they still wait for
    std::unique_ptr<WorkerPool> _workers;     // last: its tasks use the members above
};

}  // namespace propwash::platform
