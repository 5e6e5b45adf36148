#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "base/WorkerPool.h"
#include "online/BackendClient.h"
#include "online/BackendGateway.h"
#include "online/PlayerDataUpdateQueue.h"

namespace propwash::platform {

// Runs a BackendGateway's synchronous requests on worker threads and delivers every answer through
// MainThreadQueue. Owns the session token, the not-logged-in rule and the per-entry update order, so
// the HTTP and the embedded client behave alike. Destruction waits for requests already made.
class AsyncBackendClient : public BackendClient {
public:
    AsyncBackendClient(std::unique_ptr<BackendGateway> gateway, std::string titleId, int workerThreads);
    ~AsyncBackendClient() override;

    void LoginWithEmail(const std::string& email, const std::string& password, LoginHandler onSuccess,
                        ErrorHandler onError) override;
    void LoginWithCustomId(const std::string& customId, bool createAccount, LoginHandler onSuccess,
                           ErrorHandler onError) override;
    void RegisterWithEmail(const std::string& email, const std::string& password, LoginHandler onSuccess,
                           ErrorHandler onError) override;
    void SendAccountRecoveryEmail(const std::string& email, const std::string& titleId, DoneHandler onSuccess,
                                  ErrorHandler onError) override;
    void GetTitleData(TitleDataHandler onSuccess, ErrorHandler onError) override;
    void ExecuteFunction(const std::string& functionName, FunctionResultHandler onSuccess,
                         ErrorHandler onError) override;
    void GetPlayerData(PlayerDataHandler onSuccess, ErrorHandler onError) override;
    void UpdatePlayerData(const std::map<std::string, std::string>& data, DoneHandler onSuccess,
                          ErrorHandler onError) override;
    void Logout() override;

    bool IsReachable() const override;
    bool IsLoggedIn() const override;
    const std::string& TitleId() const override;
    bool WaitUntilIdle(std::chrono::milliseconds timeout) override;

private:
    using SessionRequest = std::function<BackendResult<BackendSession>()>;

    void StartLogin(SessionRequest request, LoginHandler onSuccess, ErrorHandler onError);
    template <class T, class Handler>
    void StartSessionCall(std::function<BackendResult<T>(const std::string& token)> request, Handler onSuccess,
                          ErrorHandler onError);
    void StartUpdates(std::vector<PlayerDataUpdateQueue::Update> updates);
    void RunUpdate(const PlayerDataUpdateQueue::Update& update);

    std::string CurrentToken() const;
    bool InstallSession(const std::string& token, std::uint64_t logoutGeneration);
    // A session the backend refused is forgotten, unless a newer login has replaced it meanwhile.
    void ForgetIfRejected(const std::string& token, BackendError& error);
    void Revoke(const std::string& token);

    template <class T, class Handler>
    static void Deliver(BackendResult<T> result, Handler onSuccess, ErrorHandler onError);

    std::unique_ptr<BackendGateway> _gateway;
    std::string _titleId;
    mutable std::mutex _sessionMutex;
    std::string _sessionToken;
    std::uint64_t _logoutGeneration = 0;
    PlayerDataUpdateQueue _updates;
    std::unique_ptr<WorkerPool> _workers;  // last: its tasks use the members above
};

}  // namespace propwash::platform
