#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/DateTime.h"
#include "engine/Ref.h"
#include "game/account/AccountCredentials.h"
#include "game/save/CloudRecord.h"
#include "online/BackendClient.h"

namespace propwash {

namespace platform {
class Component;
class CredentialStore;
class DeviceInfo;
}  // namespace platform

class LoginScreen;
class MenuConnection;

// The player's session with the backend: the logins (e-mail and password, this device's
// credential, the guest account), registration, password recovery, the two log-outs and the
// account's deletion, the version gate of the title data, the clock check, and what a backend error
// does to the screen that shows. It holds the game-wide online flag and who is logged in. What comes
// after a login or a registration (the cloud record) is the cloud save's: the session tells it
// through its events.
class AccountSession {
public:
    static constexpr int kAppVersion = 24;
    static constexpr int kMaintenanceVersion = 228666;
    static constexpr double kClockToleranceSeconds = 300.0;
    static constexpr double kOfflineAllowanceDays = 10.0;
    static constexpr std::string_view kGuestAccount = "guest";

    struct Events {
        std::function<void()> versionAccepted;  // the backend takes this version: the cloud record comes next
        std::function<void()> registered;       // a new account: its (empty) cloud record is fetched
        std::function<void()> accountDeleted;   // nothing of the deleted account may stay or go out
    };

    // `owner` bounds the life of every answer's handler: one that arrives after it is gone does nothing.
    AccountSession(platform::Component& owner, std::shared_ptr<platform::BackendClient> client,
                   std::shared_ptr<platform::CredentialStore> credentials,
                   std::shared_ptr<platform::DeviceInfo> device);

    void SetEvents(Events events) { _events = std::move(events); }

    bool IsLogged() const { return _isLogged; }
    void SetLogged(bool isLogged) { _isLogged = isLogged; }
    // The last clock check found the device clock more than the tolerance away from the backend's.
    bool ClockCheckFailed() const { return _clockCheckFailed; }
    const DateTime& LastCheckTime() const { return _lastCheckTime; }
    // The account the client logged into last: "guest" for the device's account, else its e-mail.
    const std::string& Account() const { return _account; }
    // The backend's id of the player logged into last.
    const std::string& PlayerId() const { return _playerId; }
    bool IsGuestAccount() const { return _account == kGuestAccount; }
    // A registration's values, which every reset until the next log-out keeps.
    const std::optional<CloudRecord::RegistrationValues>& Registration() const { return _registration; }

    void Login(const std::string& email, const std::string& password);
    bool LoginWithStoredCredential(const std::string& email);
    void LoginAsGuest();
    void Register(const std::string& email, const std::string& password);
    void ResetPassword(const std::string& email);
    void Logout();
    void LogOutOfDevice();
    void DeleteAccount(const std::string& password, std::function<void(const std::string& shownText)> onFailed);
    void ShowStatusForLoginScreen();
    const AccountCredentials& Credentials() const { return _credentials; }
    void ForgetDeviceLogin() { _credentials.Forget(); }
    void RememberTypedGuest() { _credentials.RememberTypedGuest(); }

    void GetTitleData();
    void CheckDate();
    void OnError(const platform::BackendError& error);

private:
    platform::Ref<platform::Component> Alive() const { return platform::Ref<platform::Component>(&_owner); }
    void OnLoginSuccess(const std::string& account, const std::string& playerId);
    void OnDeviceLoginRefused(const platform::BackendError& error);
    void OnAccountDeleted();
    void OnRegisterSuccess(const std::string& email, const std::string& playerId,
                           const std::optional<std::string>& typedPassword);
    void SettleAccountChange(const std::string& playerId);
    void OnPasswordReset();
    void OnTitleDataRecieved(const std::map<std::string, std::string>& titleData);
    void OnExecuteSuccess(const nlohmann::json& result);
    void OnNetworkUnusable(LoginScreen& login);
    void OnErrorInMenu(MenuConnection& menu, const platform::BackendError& error);

    platform::Component& _owner;
    std::shared_ptr<platform::BackendClient> _client;
    std::shared_ptr<platform::DeviceInfo> _device;
    AccountCredentials _credentials;
    Events _events;
    std::string _statusForLoginScreen;
    bool _isLogged = false;
    DateTime _lastCheckTime;
    std::string _account;
    std::string _playerId;
    bool _clockCheckFailed = false;
    std::optional<CloudRecord::RegistrationValues> _registration;
};

}  // namespace propwash
