#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/DateTime.h"
#include "engine/Component.h"
#include "game/account/AccountCredentials.h"
#include "game/account/AccountSession.h"
#include "game/account/CloudSave.h"
#include "game/account/MenuBackend.h"
#include "game/save/CloudRecordBuilder.h"
#include "game/save/Data.h"
#include "online/BackendClient.h"

namespace propwash {

namespace platform {
class CredentialStore;
class DeviceInfo;
}  // namespace platform

// The one way the game talks to its backend, on the object tagged "BackendManager" that the login
// scene creates once and that survives every scene change. It joins the player's session
// (AccountSession: logins, registration, recovery, log-outs, the version gate, the clock check and
// the backend's errors) and the cloud save (CloudSave: "Data", its backups, the end-of-flight and
// the 13-second saves, and the fetch after a login). `IsLogged` is the game-wide online flag.
// Answers arrive on the main thread; a handler whose scene is gone finds its objects gone and does
// only what needs none.
class BackendManager : public platform::Component, public MenuBackend {
public:
    static constexpr std::string_view kObjectName = "BackendManager";
    static constexpr int kAppVersion = AccountSession::kAppVersion;
    static constexpr int kMaintenanceVersion = AccountSession::kMaintenanceVersion;
    static constexpr double kClockToleranceSeconds = AccountSession::kClockToleranceSeconds;
    static constexpr double kOfflineAllowanceDays = AccountSession::kOfflineAllowanceDays;
    static constexpr float kPeriodicSaveSeconds = CloudSave::kPeriodicSaveSeconds;
    static constexpr float kFlightSaveRetrySeconds = CloudSave::kFlightSaveRetrySeconds;
    static constexpr std::string_view kGuestAccount = AccountSession::kGuestAccount;
    static constexpr std::string_view kUnreadableEntry = CloudSave::kUnreadableEntry;

    struct Links {
        std::shared_ptr<platform::BackendClient> client;
        std::shared_ptr<platform::CredentialStore> credentials;  // this device's login (AccountCredentials)
        std::shared_ptr<platform::DeviceInfo> device;             // the guest identifier
        CloudRecordBuilder recordBuilder;                         // the record of the saved state
    };

    explicit BackendManager(Links links);

    void Awake() override;

    // MenuBackend
    bool IsLogged() const override { return _session.IsLogged(); }
    void SetLogged(bool isLogged) override { _session.SetLogged(isLogged); }
    void SaveData(std::string_view dataName) override { _cloud.SaveData(dataName); }
    void SaveBackups() override { _cloud.SaveBackups(); }
    void CheckDate() override { _session.CheckDate(); }
    void Logout() override { _session.Logout(); }
    void LogOutOfDevice() override { _session.LogOutOfDevice(); }
    bool IsGuestAccount() const override { return _session.IsGuestAccount(); }
    void DeleteAccount(const std::string& password,
                       std::function<void(const std::string& shownText)> onFailed) override {
        _session.DeleteAccount(password, std::move(onFailed));
    }

    void Login(const std::string& email, const std::string& password) { _session.Login(email, password); }
    // Logs `email` in with what this device remembered for it (its device credential, or the
    // password an older version stored); false when there is nothing.
    bool LoginWithStoredCredential(const std::string& email) { return _session.LoginWithStoredCredential(email); }
    const AccountCredentials& Credentials() const { return _session.Credentials(); }
    void ForgetDeviceLogin() { _session.ForgetDeviceLogin(); }
    void RememberTypedGuest() { _session.RememberTypedGuest(); }
    // What a log-out or a deletion in the menu has to tell the next login screen, shown once.
    void ShowStatusForLoginScreen() { _session.ShowStatusForLoginScreen(); }
    void LoginAsGuest() { _session.LoginAsGuest(); }
    void Register(const std::string& email, const std::string& password) { _session.Register(email, password); }
    void ResetPassword(const std::string& email) { _session.ResetPassword(email); }
    void GetTitleData() { _session.GetTitleData(); }
    // "all" applies the cloud record (after the reset), "time" compares save times first.
    void GetData(std::string_view typeData) { _cloud.GetData(typeData); }
    // Applies a record to the saved state and opens the menu.
    void LoadData(const Data& data) { _cloud.LoadData(data); }
    // Fetches the cloud record; its answer resets the carried keys and applies it. A failed fetch
    // leaves the saved state as it was.
    void ClearData() { _cloud.ClearData(); }
    // The 13-second save, in real time, for the rest of the game; a second start does nothing.
    void StartPeriodicSave() { _cloud.StartPeriodicSave(); }
    bool IsPeriodicSaveRunning() const { return _cloud.IsPeriodicSaveRunning(); }
    void OnError(const platform::BackendError& error) { _session.OnError(error); }
    // The flight ended and its result is in the store: logged in (and with the clock check not
    // failed) the record goes out once as "Data", and a failed send is tried again while the result
    // panel shows.
    void SaveFlightResult() { _cloud.SaveFlightResult(); }
    // The last clock check found the device clock more than the tolerance away from the backend's.
    bool ClockCheckFailed() const { return _session.ClockCheckFailed(); }

    const DateTime& LastCheckTime() const { return _session.LastCheckTime(); }
    // The account the client logged into last: "guest" for the device's account, else its e-mail.
    const std::string& Account() const { return _session.Account(); }

private:
    AccountSession _session;
    CloudSave _cloud;
};

}  // namespace propwash
