#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "online/BackendCall.h"
#include "online/BackendClient.h"

namespace propwash::platform {

// A scripted stand-in for the game backend in game tests: a tiny in-memory backend (one account,
// title data, player data, "CheckDate" from a settable clock) that records every call. Answers are
// posted to MainThreadQueue, as the real clients do; with HoldAnswers(true) they wait until the test
// releases them, in any order it likes. Main thread only; no networking, no threads.
class FakeBackendClient : public BackendClient {
public:
    struct RecordedCall {
        BackendCall call = BackendCall::Logout;
        std::string email;
        std::string password;
        std::string customId;
        std::string deviceCredential;  // of a device login or a log-out that revokes it
        bool createAccount = false;
        std::string titleId;
        std::string functionName;
        std::map<std::string, std::string> data;
    };

    FakeBackendClient();

    // --- Script ---
    void SetTitleData(std::map<std::string, std::string> titleData);
    void SetPlayerData(std::map<std::string, std::string> values);  // lastUpdated from the clock
    // The clock behind "CheckDate" and lastUpdated (default: the system clock).
    void SetClock(std::function<std::chrono::system_clock::time_point()> clock);
    // Replaces the answer of "CheckDate" (or any function) with a fixed value.
    void SetFunctionResult(const std::string& functionName, nlohmann::json result);
    void SetLoggedIn(bool loggedIn);
    // A guest account that already exists: its custom-id login reports newlyCreated = false.
    void AddGuestAccount(const std::string& customId);
    void SetReachable(bool reachable);
    // What a password reset on another device does: every credential issued so far stops working.
    void RevokeDeviceCredentials();
    // The credential the last e-mail login or registration issued (empty before any).
    const std::string& LastIssuedDeviceCredential() const { return _lastIssuedCredential; }
    bool IsDeviceCredentialValid(const std::string& credential) const;
    // A credential as a past e-mail login on this device got it.
    std::string IssueDeviceCredential();
    // The next call of that kind fails with this error (several queue up in order).
    void FailNext(BackendCall call, BackendError error);
    // Every call of that kind fails with this error until cleared with std::nullopt.
    void FailAlways(BackendCall call, std::optional<BackendError> error);
    void HoldAnswers(bool hold);

    // --- Inspect and release ---
    const std::vector<RecordedCall>& Calls() const;
    std::vector<RecordedCall> CallsOf(BackendCall call) const;
    int CallCount(BackendCall call) const;
    void ClearCalls();
    std::size_t HeldAnswerCount() const;
    // Answers the held call at that position (0 = oldest still held); it then reaches the queue.
    void ReleaseAnswer(std::size_t index);
    void ReleaseAllAnswers();
    // The stored player data, as a real backend would now hold it.
    const std::map<std::string, PlayerDataEntry>& StoredPlayerData() const;

    // --- BackendClient ---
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

private:
    // Computes the answer (applying its effects) when the call is answered, then posts the handler.
    void Answer(RecordedCall call, std::function<void()> respond);
    std::optional<BackendError> ScriptedFailure(BackendCall call);
    void StartLogin(RecordedCall call, bool newlyCreated, LoginHandler onSuccess, ErrorHandler onError);
    std::string Now() const;
    static RecordedCall NewCall(BackendCall call);

    std::vector<RecordedCall> _calls;
    std::deque<std::function<void()>> _held;
    bool _holdAnswers = false;
    bool _loggedIn = false;
    bool _reachable = true;
    std::string _titleId;
    std::map<std::string, std::string> _titleData{{"Version", "24"}};
    std::map<std::string, PlayerDataEntry> _playerData;
    std::map<std::string, nlohmann::json> _functionResults;
    std::function<std::chrono::system_clock::time_point()> _clock;
    std::map<BackendCall, std::deque<BackendError>> _failNext;
    std::map<BackendCall, BackendError> _failAlways;
    std::set<std::string> _knownCustomIds;
    std::set<std::string> _deviceCredentials;
    std::string _lastIssuedCredential;
    int _issuedCredentials = 0;
};

}  // namespace propwash::platform
