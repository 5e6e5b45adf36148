#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/DateTime.h"
#include "engine/Component.h"
#include "engine/RoutineHandle.h"
#include "game/account/AccountCredentials.h"
#include "game/menu/MenuBackend.h"
#include "game/save/CloudRecord.h"
#include "game/save/CloudRecordBuilder.h"
#include "game/save/Data.h"
#include "online/BackendClient.h"

namespace propwash {

namespace platform {
class CredentialStore;
class DeviceInfo;
class Label;
}  // namespace platform

class BackendLogin;
class Menu;

// The one way the game talks to its backend, on the object tagged "BackendManager" that the login
// scene creates once and that survives every scene change: logins, registration, recovery, the
// version gate of the title data, the clock check, the classification of backend errors, and the
// cloud save (the live "Data" entry, its backups and the 13-second save). `IsLogged` is the
// game-wide online flag. Answers arrive on the main thread; a handler whose scene is gone finds
// its objects gone and does only what needs none.
class BackendManager : public platform::Component, public MenuBackend {
public:
    static constexpr std::string_view kObjectName = "BackendManager";
    static constexpr int kAppVersion = 24;
    static constexpr int kMaintenanceVersion = 228666;
    static constexpr double kClockToleranceSeconds = 300.0;
    static constexpr double kOfflineAllowanceDays = 10.0;
    static constexpr float kPeriodicSaveSeconds = 13.0f;
    // How soon a failed end-of-flight save is tried again while the result panel shows.
    static constexpr float kFlightSaveRetrySeconds = 5.0f;
    static constexpr std::string_view kGuestAccount = "guest";
    // Where an entry "Data" that cannot be read is kept for a person to look at.
    static constexpr std::string_view kUnreadableEntry = "DataUnreadable";

    struct Links {
        std::shared_ptr<platform::BackendClient> client;
        std::shared_ptr<platform::CredentialStore> credentials;  // this device's login (AccountCredentials)
        std::shared_ptr<platform::DeviceInfo> device;             // the guest identifier
        CloudRecordBuilder recordBuilder;                         // the record of the saved state
    };

    explicit BackendManager(Links links);

    void Awake() override;

    // MenuBackend
    bool IsLogged() const override { return _isLogged; }
    void SetLogged(bool isLogged) override { _isLogged = isLogged; }
    void SaveData(std::string_view dataName) override;
    void SaveBackups() override;
    void CheckDate() override;
    void Logout() override;
    void LogOutOfDevice() override;
    bool IsGuestAccount() const override { return _account == kGuestAccount; }
    void DeleteAccount(const std::string& password,
                       std::function<void(const std::string& shownText)> onFailed) override;

    void Login(const std::string& email, const std::string& password);
    // Logs `email` in with what this device remembered for it (its device credential, or the
    // password an older version stored); false when there is nothing.
    bool LoginWithStoredCredential(const std::string& email);
    const AccountCredentials& Credentials() const { return _credentials; }
    void ForgetDeviceLogin() { _credentials.Forget(); }
    void RememberTypedGuest() { _credentials.RememberTypedGuest(); }
    // What a log-out or a deletion in the menu has to tell the next login screen, shown once.
    void ShowStatusForLoginScreen();
    void LoginAsGuest();
    void Register(const std::string& email, const std::string& password);
    void ResetPassword(const std::string& email);
    void GetTitleData();
    // "all" applies the cloud record (after the reset), "time" compares save times first.
    void GetData(std::string_view typeData);
    // Applies a record to the saved state and opens the menu.
    void LoadData(const Data& data);
    // Fetches the cloud record; its answer resets the carried keys and applies it. A failed fetch
    // leaves the saved state as it was.
    void ClearData();
    // The 13-second save, in real time, for the rest of the game; a second start does nothing.
    void StartPeriodicSave();
    bool IsPeriodicSaveRunning() const;
    void OnError(const platform::BackendError& error);
    // The flight ended and its result is in the store: logged in (and with the clock check not
    // failed) the record goes out once as "Data", and a failed send is tried again while the result
    // panel shows.
    void SaveFlightResult();
    // The last clock check found the device clock more than the tolerance away from the backend's.
    bool ClockCheckFailed() const { return _clockCheckFailed; }

    const DateTime& LastCheckTime() const { return _lastCheckTime; }
    // The account the client logged into last: "guest" for the device's account, else its e-mail.
    const std::string& Account() const { return _account; }

private:
    using PlayerData = std::map<std::string, platform::PlayerDataEntry>;

    void OnLoginSuccess(const std::string& account, const std::string& playerId);
    void OnDeviceLoginRefused(const platform::BackendError& error);
    void OnAccountDeleted();
    void OnRegisterSuccess(const std::string& email, const std::string& playerId,
                           const std::optional<std::string>& typedPassword);
    void SettleAccountChange(const std::string& playerId);
    void OnPasswordReset();
    void OnTitleDataRecieved(const std::map<std::string, std::string>& titleData);
    void OnExecuteSuccess(const nlohmann::json& result);
    void OnDataSend();
    // Sends a record as `dataName`; returns the number of the send.
    long long SendRecord(std::string_view dataName, Data record);
    void OnLiveRecordSaved(long long sequence, const std::string& playerId, const std::string& json,
                           const Data& record);
    void OnLiveRecordFailed(long long sequence);
    void SendFlightResult();
    void RetryFlightResult();
    bool KeepUnsentProgress(const Data* record, const std::string& cloudText);
    void MarkSyncedWithCloud(const std::string& cloudText);
    void OnDataRecieved(const PlayerData& data);
    void OnTimeDataRecieved(const PlayerData& data);
    void LoadLastSaveTime(const Data& record);
    bool OfferLocalSave(const BackendLogin* login) const;
    void OnNetworkUnusable(BackendLogin& login);
    void OnErrorInMenu(Menu& menu, const platform::BackendError& error);
    void ResetState();
    void KeepUnreadableRecord(const std::string& text);
    void SendUnreadableRecord();
    void SetStatus(std::string_view text);

    Menu* FindMenu() const;
    BackendLogin* FindLogin() const;
    platform::Label* FindStatus() const;

    Links _links;
    AccountCredentials _credentials;
    std::string _statusForLoginScreen;
    bool _isLogged = false;
    DateTime _lastCheckTime;
    std::string _account;
    std::string _playerId;  // the backend's id of the player logged into last
    bool _clockCheckFailed = false;
    long long _sentRecords = 0;       // "Data" and backup sends made
    long long _ackedRecords = 0;      // the newest "Data" send acknowledged
    long long _flightResultSend = 0;  // the send that carries the flight's result; 0 when none waits
    bool _flightResultFailed = false;
    platform::RoutineHandle _flightResultRetry;
    // Set by a registration: every reset until the next logout keeps the new account's values.
    std::optional<CloudRecord::RegistrationValues> _registration;
    // An unreadable "Data" waits to be sent as kUnreadableEntry; no "Data" goes out meanwhile.
    std::optional<std::string> _unreadableText;
    bool _unreadableInFlight = false;
    platform::RoutineHandle _periodicSave;
};

}  // namespace propwash
