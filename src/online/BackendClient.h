#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "online/BackendError.h"
#include "online/LoginResult.h"
#include "online/PlayerDataEntry.h"

namespace propwash::platform {

// The game's one door to the game backend. Every call returns at once; exactly one of its two handlers
// runs later, always on the main thread (posted to MainThreadQueue), never inside the call itself.
// Answers of different calls may arrive in any order, except that updates of one player-data entry
// are applied and answered in the order they were made.
// A session call's answer belongs to the session it was made in: when it arrives after that session
// ended (a log-out, a login into another player, the account's deletion) its error handler gets
// BackendError::SessionEnded() instead of the answer, and an update still waiting then is not sent.
class BackendClient {
public:
    using ErrorHandler = std::function<void(const BackendError&)>;
    using LoginHandler = std::function<void(const LoginResult&)>;
    using DoneHandler = std::function<void()>;
    using TitleDataHandler = std::function<void(const std::map<std::string, std::string>&)>;
    using FunctionResultHandler = std::function<void(const nlohmann::json& result)>;
    using PlayerDataHandler = std::function<void(const std::map<std::string, PlayerDataEntry>&)>;

    virtual ~BackendClient() = default;

    // Logins and registration replace the client's session on success.
    virtual void LoginWithEmail(const std::string& email, const std::string& password, LoginHandler onSuccess,
                                ErrorHandler onError) = 0;
    virtual void LoginWithCustomId(const std::string& customId, bool createAccount, LoginHandler onSuccess,
                                   ErrorHandler onError) = 0;
    // The player is logged in afterwards.
    virtual void RegisterWithEmail(const std::string& email, const std::string& password, LoginHandler onSuccess,
                                   ErrorHandler onError) = 0;
    // Logs in with the credential an e-mail login or registration issued this device.
    virtual void LoginWithDeviceCredential(const std::string& deviceCredential, LoginHandler onSuccess,
                                           ErrorHandler onError) = 0;
    // Needs no session. The answer is the same whether or not the e-mail has an account.
    virtual void SendAccountRecoveryEmail(const std::string& email, const std::string& titleId,
                                          DoneHandler onSuccess, ErrorHandler onError) = 0;

    // These need a session; without one they fail with BackendError::NotLoggedIn().
    virtual void GetTitleData(TitleDataHandler onSuccess, ErrorHandler onError) = 0;
    // "CheckDate" answers the backend's clock as an ISO 8601 UTC JSON string.
    virtual void ExecuteFunction(const std::string& functionName, FunctionResultHandler onSuccess,
                                 ErrorHandler onError) = 0;
    virtual void GetPlayerData(PlayerDataHandler onSuccess, ErrorHandler onError) = 0;
    // While an update touching an entry is in flight, a newer update of that entry waits; a still newer
    // one replaces the waiting one, whose handlers then receive the answer of the update that replaced
    // it (its value was superseded, so that answer tells whether the newest state reached the server).
    virtual void UpdatePlayerData(const std::map<std::string, std::string>& data, DoneHandler onSuccess,
                                  ErrorHandler onError) = 0;

    // Deletes the session's account and everything of it; `password` is the e-mail account's own
    // (empty for a guest). The session is forgotten once the account is gone.
    virtual void DeleteAccount(const std::string& password, DoneHandler onSuccess, ErrorHandler onError) = 0;
    // Everything the backend holds of the player, as JSON.
    virtual void ExportAccount(FunctionResultHandler onSuccess, ErrorHandler onError) = 0;

    // Forgets the session at once and revokes it on the backend without waiting for the answer.
    virtual void Logout() = 0;
    // The same, and the backend revokes this device's credential with it (a real log-out).
    virtual void LogoutAndRevokeDevice(const std::string& deviceCredential) = 0;

    // Whether the configured backend's transport is usable now (the embedded backend: always).
    virtual bool IsReachable() const = 0;
    // Whether the client holds a session (the backend may still find it expired).
    virtual bool IsLoggedIn() const = 0;
    // The configured five-character title identifier, passed with account-recovery requests.
    virtual const std::string& TitleId() const = 0;

    // Blocks until every request made so far has posted its answer, at most `timeout` (false when it
    // gave up). For drivers that replay a script frame by frame and must see the same answers on
    // every run; the game itself never waits.
    virtual bool WaitUntilIdle(std::chrono::milliseconds) { return true; }
};

}  // namespace propwash::platform
