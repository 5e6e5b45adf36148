#include "game/account/BackendManager.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/Clock.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/SceneManager.h"
#include "game/account/BackendLogin.h"
#include "game/account/PlayerFacingError.h"
#include "game/save/CloudRecord.h"
#include "game/menu/Menu.h"
#include "game/rules/SceneId.h"
#include "game/save/CloudSync.h"
#include "game/save/DataJson.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "online/CredentialStore.h"
#include "online/DeviceInfo.h"
#include "prefs/PlayerPrefs.h"
#include "shared/Log.h"
#include "ui/Label.h"

namespace propwash {

using platform::BackendError;
using platform::Clock;
using platform::PlayerPrefs;

namespace {

constexpr std::string_view kMenuObjectName = "MenuManager";
constexpr std::string_view kStatusObjectName = "StatusText";
constexpr std::string_view kCheckDateFunction = "CheckDate";
constexpr std::string_view kAllData = "all";
constexpr std::string_view kTimeData = "time";
constexpr std::string_view kVersionKey = "Version";

constexpr std::string_view kLoginSucceededText = "Вход произведён успешно!";
constexpr std::string_view kRegisteredText = "Регистрация прошла успешно!";
constexpr std::string_view kRecoverySentText = "Письмо отправлено на почту!";
constexpr std::string_view kLoggedOutText = "Вы вышли из аккаунта. До встречи в небе!";
constexpr std::string_view kAccountDeletedText = "Аккаунт удалён. Можно начать заново.";
constexpr std::string_view kInvalidDeviceCredentialCode = "InvalidDeviceCredential";

constexpr std::string_view kThrottledUpdateMessage = "DataUpdateRateExceeded";
constexpr std::string_view kThrottledMessage =
    "The client has exceeded the maximum API request rate and is being throttled";

constexpr double kSecondsPerDay = 86400.0;

struct Backup {
    PlainDate dateKey;
    int dueDays;
    std::string_view entry;
    std::string_view logSuffix;
};
constexpr Backup kBackups[] = {
    {keys::Backup0, 1, "YesterdayData", " day"},
    {keys::Backup1, 2, "BeforeYesterdayData", " yesterday"},
    {keys::Backup2, 10, "10DaysAgoData", " 10daysAgo"},
    {keys::Backup3, 30, "30DaysAgoData", " 30daysAgo"},
};

// The New Year counter a registration starts the winter hangar with.
int NumberOfNewYear(const DateTime& now) {
    const double days = std::trunc(now.SecondsSince(DateTime(2023, 1, 1)) / kSecondsPerDay);
    return static_cast<int>(days) / 365 + 1;
}

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Days from a saved date to now; a date that is empty or cannot be read lies beyond any allowance.
double DaysSince(std::string_view savedDate, const DateTime& now) {
    const std::optional<DateTime> date = DateTime::TryParseText(savedDate);
    if (!date) return std::numeric_limits<double>::infinity();
    return now.SecondsSince(*date) / kSecondsPerDay;
}

}  // namespace

BackendManager::BackendManager(Links links) : _links(std::move(links)), _credentials(_links.credentials) {}

void BackendManager::Awake() { platform::Object::DontDestroyOnLoad(&gameObject()); }

// Accounts -----------------------------------------------------------------------------------------

void BackendManager::Login(const std::string& email, const std::string& password) {
    platform::Ref<BackendManager> self(this);
    _links.client->LoginWithEmail(
        email, password,
        [self, email](const platform::LoginResult& result) {
            if (!self) return;
            self->_credentials.RememberDevice(result.deviceCredential);
            self->OnLoginSuccess(email, result.playerId);
        },
        [self](const BackendError& error) {
            if (self) self->OnError(error);
        });
}

void BackendManager::LoginAsGuest() {
    platform::Ref<BackendManager> self(this);
    _links.client->LoginWithCustomId(
        _links.device->UniqueIdentifier(), true,
        [self](const platform::LoginResult& result) {
            if (!self) return;
            self->_credentials.OnGuestLoggedIn();
            self->OnLoginSuccess(std::string(kGuestAccount), result.playerId);
        },
        [self](const BackendError& error) {
            if (self) self->OnError(error);
        });
}

void BackendManager::Register(const std::string& email, const std::string& password) {
    platform::Ref<BackendManager> self(this);
    _links.client->RegisterWithEmail(
        email, password,
        [self, email, password](const platform::LoginResult& result) {
            if (!self) return;
            self->_credentials.RememberDevice(result.deviceCredential);
            // A backend that issued no credential: the password typed a moment ago, from memory only.
            self->OnRegisterSuccess(email, result.playerId,
                                    result.deviceCredential.empty() ? std::optional(password) : std::nullopt);
        },
        [self](const BackendError& error) {
            if (self) self->OnError(error);
        });
}

bool BackendManager::LoginWithStoredCredential(const std::string& email) {
    const std::string credential = _credentials.DeviceCredential();
    if (credential.empty()) {
        const std::optional<std::string> password = _credentials.LegacyPassword();
        if (!password) return false;
        Login(email, *password);
        return true;
    }
    platform::Ref<BackendManager> self(this);
    _links.client->LoginWithDeviceCredential(
        credential,
        [self, email](const platform::LoginResult& result) {
            if (self) self->OnLoginSuccess(email, result.playerId);
        },
        [self](const BackendError& error) {
            if (self) self->OnDeviceLoginRefused(error);
        });
    return true;
}

void BackendManager::OnDeviceLoginRefused(const BackendError& error) {
    // Revoked (a password reset, a log-out elsewhere) or expired: the player logs in with the password.
    if (error.code == kInvalidDeviceCredentialCode) _credentials.Forget();
    OnError(error);
}

void BackendManager::ResetPassword(const std::string& email) {
    platform::Ref<BackendManager> self(this);
    _links.client->SendAccountRecoveryEmail(
        email, _links.client->TitleId(),
        [self] {
            if (self) self->OnPasswordReset();
        },
        [self](const BackendError& error) {
            if (self) self->OnError(error);
        });
}

void BackendManager::Logout() {
    // Only the session ends: the remembered e-mail, password and device identifier stay for the
    // next automatic login, and the guest account stays reachable.
    _links.client->Logout();
    _registration.reset();
}

void BackendManager::LogOutOfDevice() {
    _links.client->LogoutAndRevokeDevice(_credentials.DeviceCredential());
    _credentials.Forget();
    _registration.reset();
    _isLogged = false;
    _statusForLoginScreen = std::string(kLoggedOutText);
}

void BackendManager::ShowStatusForLoginScreen() {
    if (_statusForLoginScreen.empty()) return;
    SetStatus(_statusForLoginScreen);
    _statusForLoginScreen.clear();
}

void BackendManager::DeleteAccount(const std::string& password,
                                   std::function<void(const std::string& shownText)> onFailed) {
    platform::Ref<BackendManager> self(this);
    _links.client->DeleteAccount(
        IsGuestAccount() ? std::string() : password,
        [self] {
            if (self) self->OnAccountDeleted();
        },
        [onFailed = std::move(onFailed)](const BackendError& error) {
            // Not OnError: a wrong password must not cost the player the menu or the online state.
            if (onFailed) onFailed(PlayerFacingError::Text(error));
        });
}

void BackendManager::OnAccountDeleted() {
    // Nothing of the deleted account stays on the device: it starts again as a new player's.
    _credentials.Forget();
    _isLogged = false;
    _registration.reset();
    _unreadableText.reset();
    if (_periodicSave) StopRoutine(_periodicSave);
    _periodicSave = {};
    CloudRecord::Reset(Clock::Now(), std::nullopt);
    for (const auto& key : {keys::PlayerEmail, keys::LastPlayerEmail, keys::LastEmailLogin}) {
        PlayerPrefs::DeleteKey(key.Name());
    }
    for (const auto& key : {keys::LastOfflineSave, keys::LastLoginTime}) PlayerPrefs::DeleteKey(key.Name());
    PlayerPrefs::Save();
    _account.clear();
    _playerId.clear();
    _statusForLoginScreen = std::string(kAccountDeletedText);
    platform::SceneManager::LoadScene(SceneIndex(SceneId::Login));
}

void BackendManager::OnLoginSuccess(const std::string& account, const std::string& playerId) {
    SetStatus(kLoginSucceededText);
    PlayerPrefsSafe::SetBool(keys::IsOutdatedVersion, false);
    _account = account;
    _playerId = playerId;
    SettleAccountChange(playerId);
    if (BackendLogin* login = FindLogin()) {
        login->SaveLastEmail();
    } else {
        // The login after a registration may be answered in the menu; its field held this account.
        PlayerPrefsSafe::SetString(keys::LastPlayerEmail, account);
    }
    GetTitleData();
}

// After «Сменить аккаунт»: a login into another player than the one this device last saved for
// must not be offered the local state as newer than the cloud's; back into the same player, the
// offline play is kept (the unsent-progress rule at the data fetch decides).
void BackendManager::SettleAccountChange(const std::string& playerId) {
    if (!PlayerPrefsSafe::GetBool(keys::AccountChangePending)) return;
    if (!CloudSync::LastSyncedWas(playerId)) PlayerPrefsSafe::SetDate(keys::LastOfflineSave, SavedKeys::LongPastText);
    PlayerPrefsSafe::SetBool(keys::AccountChangePending, false);
}

void BackendManager::OnRegisterSuccess(const std::string& email, const std::string& playerId,
                                       const std::optional<std::string>& typedPassword) {
    _account = email;
    _playerId = playerId;
    const DateTime now = Clock::Now();
    _registration = CloudRecord::RegistrationValues{now.ToText(), NumberOfNewYear(now)};
    ClearData();
    PlayerPrefsSafe::SetDate(keys::PlayerRegisterDate, _registration->playerRegisterDate);
    PlayerPrefsSafe::SetInt(keys::NumberOfNewYear, _registration->numberOfNewYear);
    SetStatus(kRegisteredText);
    const std::string storedEmail = PlayerPrefsSafe::GetString(keys::PlayerEmail);
    if (typedPassword) {
        Login(storedEmail, *typedPassword);
    } else {
        LoginWithStoredCredential(storedEmail);
    }
}

void BackendManager::OnPasswordReset() {
    SetStatus(kRecoverySentText);
    if (BackendLogin* login = FindLogin()) login->StopLoading();
}

// Title data and the clock ---------------------------------------------------------------------

void BackendManager::GetTitleData() {
    platform::Ref<BackendManager> self(this);
    _links.client->GetTitleData(
        [self](const std::map<std::string, std::string>& titleData) {
            if (self) self->OnTitleDataRecieved(titleData);
        },
        [self](const BackendError& error) {
            if (self) self->OnError(error);
        });
}

void BackendManager::OnTitleDataRecieved(const std::map<std::string, std::string>& titleData) {
    BackendLogin* login = FindLogin();
    CheckDate();
    const auto version = titleData.find(std::string(kVersionKey));
    if (version == titleData.end()) return;
    const std::optional<int> number = WholeNumber(version->second);
    if (!number) {
        Log::Warning("BackendManager: the title data's Version is not a whole number: " + version->second);
        return;
    }
    if (*number > kAppVersion) {
        const int notice = *number == kMaintenanceVersion ? BackendLogin::kMaintenanceNotice : BackendLogin::kUpdateNotice;
        if (login) login->CreateWarningPanel(true, notice);
        return;
    }
    _isLogged = true;
    GetData(kTimeData);
}

void BackendManager::CheckDate() {
    platform::Ref<BackendManager> self(this);
    _links.client->ExecuteFunction(
        std::string(kCheckDateFunction),
        [self](const nlohmann::json& result) {
            if (self) self->OnExecuteSuccess(result);
        },
        [self](const BackendError& error) {
            if (self) self->OnError(error);
        });
}

void BackendManager::OnExecuteSuccess(const nlohmann::json& result) {
    const std::optional<DateTime> backendTime =
        result.is_string() ? DateTime::TryParseIso8601(result.get_ref<const std::string&>()) : std::nullopt;
    if (!backendTime) {
        Log::Warning("BackendManager: CheckDate answered no date: " + result.dump());
        return;
    }
    _lastCheckTime = backendTime->ToLocalTime();
    const double seconds = Clock::Now().SecondsSince(_lastCheckTime);
    // The failure holds until a check passes: a save answered meanwhile does not bring the game back
    // online with a clock that the backend disagrees with.
    _clockCheckFailed =
        seconds > kClockToleranceSeconds || seconds < -kClockToleranceSeconds || !_links.client->IsReachable();
    if (_clockCheckFailed) _isLogged = false;
}

// Errors ---------------------------------------------------------------------------------------------

void BackendManager::OnError(const BackendError& error) {
    if (BackendLogin* login = FindLogin()) {
        login->StopLoading();
        platform::Label* status = FindStatus();
        if (status == nullptr) return;
        status->text = PlayerFacingError::Text(error);
        if (error.IsTransportFailure()) OnNetworkUnusable(*login);
        return;
    }
    if (Menu* menu = FindMenu()) {
        OnErrorInMenu(*menu, error);
        return;
    }
    _isLogged = false;
    Log::Warning("BackendManager: " + error.message);
}

void BackendManager::OnNetworkUnusable(BackendLogin& login) {
    _isLogged = false;
    const double days = DaysSince(PlayerPrefsSafe::GetDate(keys::LastLoginTime), Clock::Now());
    if (days > kOfflineAllowanceDays) {
        login.CreateWarningPanel(false, BackendLogin::kUpdateNotice);
    } else if (PlayerPrefsSafe::GetBool(keys::IsOutdatedVersion)) {
        login.CreateWarningPanel(true, BackendLogin::kUpdateNotice);
    } else {
        platform::SceneManager::LoadScene(SceneIndex(SceneId::Menu));
    }
}

void BackendManager::OnErrorInMenu(Menu& menu, const BackendError& error) {
    if (error.message == kThrottledUpdateMessage || error.message == kThrottledMessage) {
        if (!_isLogged) return;
        _isLogged = false;
        menu.StartOnlineLoading();
        return;
    }
    if (error.message == BackendError::NotLoggedInMessage) {
        platform::SceneManager::LoadScene(SceneIndex(SceneId::Login));
        return;
    }
    _isLogged = false;
    menu.ShowOnlineState();
    Log::Warning("BackendManager: " + error.message);
}

// Cloud save -----------------------------------------------------------------------------------------

void BackendManager::SaveData(std::string_view dataName) {
    Menu* menu = FindMenu();
    if (menu == nullptr) return;
    CheckDate();
    if (dataName == CloudRecord::kLiveEntry && _unreadableText) {
        // The unreadable record goes first, so that a new "Data" never replaces it unseen.
        SendUnreadableRecord();
        return;
    }
    SendRecord(dataName, menu->ReturnClass());
}

long long BackendManager::SendRecord(std::string_view dataName, Data record) {
    const long long sequence = ++_sentRecords;
    const bool live = dataName == CloudRecord::kLiveEntry;
    std::string json = DataJson::ToJson(record);
    if (live) CloudSync::Sending(json);
    platform::Ref<BackendManager> self(this);
    _links.client->UpdatePlayerData(
        {{std::string(dataName), json}},
        [self, live, sequence, playerId = _playerId, json, record = std::move(record)] {
            if (!self) return;
            if (live) self->OnLiveRecordSaved(sequence, playerId, json, record);
            self->OnDataSend();
        },
        [self, sequence](const BackendError& error) {
            if (!self) return;
            self->OnLiveRecordFailed(sequence);
            self->OnError(error);
        });
    return sequence;
}

// Answers may come back out of order (a newer update replaces a waiting one and both get its
// answer): only a newer acknowledgement moves what this device knows the cloud holds.
void BackendManager::OnLiveRecordSaved(long long sequence, const std::string& playerId, const std::string& json,
                                       const Data& record) {
    if (_flightResultSend != 0 && sequence >= _flightResultSend) {
        _flightResultSend = 0;
        _flightResultFailed = false;
    }
    if (sequence <= _ackedRecords) return;
    _ackedRecords = sequence;
    CloudSync::Acknowledged(playerId, json, record);
}

void BackendManager::OnLiveRecordFailed(long long sequence) {
    if (sequence == _flightResultSend) _flightResultFailed = true;
}

void BackendManager::OnDataSend() {
    if (!_isLogged && !_clockCheckFailed) _isLogged = true;
    if (Menu* menu = FindMenu()) {
        menu->ServerAnswer();
        // Back online after a lost connection: the menu stops showing its offline marker.
        menu->ShowOnlineState();
    }
    Log::Debug("Data send!");
}

void BackendManager::SaveFlightResult() {
    if (!_isLogged || _clockCheckFailed || !_links.client->IsLoggedIn()) return;
    SendFlightResult();
    if (!(_flightResultRetry && IsRoutineRunning(_flightResultRetry))) {
        _flightResultRetry = StartRoutine(
            kFlightSaveRetrySeconds,
            [this](platform::Routine& routine) {
                RetryFlightResult();
                if (_flightResultSend != 0) routine.Again(kFlightSaveRetrySeconds);
            },
            platform::TimeKind::Real);
    }
}

void BackendManager::SendFlightResult() {
    CheckDate();
    _flightResultFailed = false;
    if (_unreadableText) {
        // As in SaveData: the unreadable record goes first; the menu sends "Data" after it.
        SendUnreadableRecord();
        _flightResultSend = 0;
        return;
    }
    _flightResultSend = SendRecord(CloudRecord::kLiveEntry, _links.recordBuilder.Build(Clock::Now()));
}

// Only a send that failed goes again, and only while the flight scene shows: the menu and the login
// scene send the record themselves.
void BackendManager::RetryFlightResult() {
    if (_flightResultSend == 0) return;
    if (FindMenu() != nullptr || FindLogin() != nullptr) {
        _flightResultSend = 0;
        return;
    }
    if (!_flightResultFailed || _clockCheckFailed || !_links.client->IsLoggedIn()) return;
    SendFlightResult();
}

void BackendManager::SaveBackups() {
    if (!_isLogged) return;
    const DateTime now = Clock::Now();
    const std::string nowText = now.ToText();
    for (const Backup& backup : kBackups) {
        if (PlayerPrefsSafe::GetDate(backup.dateKey).empty()) PlayerPrefsSafe::SetDate(backup.dateKey, nowText);
    }
    for (const Backup& backup : kBackups) {
        const double days = std::trunc(DaysSince(PlayerPrefsSafe::GetDate(backup.dateKey), now));
        if (days < backup.dueDays) continue;
        const std::string dayText = std::isfinite(days) ? std::to_string(static_cast<long long>(days)) : "many";
        Log::Debug(dayText + std::string(backup.logSuffix));
        PlayerPrefsSafe::SetDate(backup.dateKey, nowText);
        SaveData(backup.entry);
    }
}

void BackendManager::GetData(std::string_view typeData) {
    if (typeData != kAllData && typeData != kTimeData) return;
    const bool all = typeData == kAllData;
    platform::Ref<BackendManager> self(this);
    _links.client->GetPlayerData(
        [self, all](const PlayerData& data) {
            if (!self) return;
            if (all) {
                self->OnDataRecieved(data);
            } else {
                self->OnTimeDataRecieved(data);
            }
        },
        [self](const BackendError& error) {
            if (self) self->OnError(error);
        });
}

void BackendManager::ClearData() { GetData(kAllData); }

void BackendManager::ResetState() {
    CloudRecord::Reset(Clock::Now(), _registration);
    PlayerPrefsSafe::SetString(keys::LastEmailLogin, _account);
}

void BackendManager::OnDataRecieved(const PlayerData& data) {
    // The reset is done here, in the successful answer: a fetch that fails leaves the saved state
    // as it was, so it can never be offered later as a newer local save.
    const auto entry = data.find(std::string(CloudRecord::kLiveEntry));
    if (entry == data.end()) {
        ResetState();
        MarkSyncedWithCloud({});
    } else if (std::optional<Data> record = DataJson::FromJson(entry->second.value)) {
        ResetState();
        CloudRecord::Apply(*record, Clock::Now(), _account);
        MarkSyncedWithCloud(entry->second.value);
    } else {
        KeepUnreadableRecord(entry->second.value);
    }
    platform::SceneManager::LoadScene(SceneIndex(SceneId::Menu));
    StartPeriodicSave();
}

// The saved state is now the cloud's record: nothing of it is unsent.
void BackendManager::MarkSyncedWithCloud(const std::string& cloudText) {
    CloudSync::TookCloudRecord(_playerId, cloudText, _links.recordBuilder.Build(Clock::Now()));
}

void BackendManager::LoadData(const Data& data) {
    CloudRecord::Apply(data, Clock::Now(), _account);
    platform::SceneManager::LoadScene(SceneIndex(SceneId::Menu));
}

void BackendManager::KeepUnreadableRecord(const std::string& text) {
    const bool localIsThisAccounts = PlayerPrefsSafe::GetString(keys::LastEmailLogin) == PlayerPrefsSafe::GetString(keys::PlayerEmail);
    Log::Warning("BackendManager: the cloud record cannot be read (" + std::to_string(text.size()) +
                           " bytes); it is kept as " + std::string(kUnreadableEntry) +
                           (localIsThisAccounts ? ", and this device's state is used" : ", and the state is reset"));
    if (!localIsThisAccounts) ResetState();
    _unreadableText = text;
    SendUnreadableRecord();
}

void BackendManager::SendUnreadableRecord() {
    if (!_unreadableText || _unreadableInFlight) return;
    _unreadableInFlight = true;
    platform::Ref<BackendManager> self(this);
    _links.client->UpdatePlayerData(
        {{std::string(kUnreadableEntry), *_unreadableText}},
        [self] {
            if (!self) return;
            self->_unreadableInFlight = false;
            self->_unreadableText.reset();
            self->OnDataSend();
        },
        [self](const BackendError& error) {
            if (!self) return;
            self->_unreadableInFlight = false;
            self->OnError(error);
        });
}

void BackendManager::OnTimeDataRecieved(const PlayerData& data) {
    const auto entry = data.find(std::string(CloudRecord::kLiveEntry));
    const std::optional<Data> record =
        entry == data.end() ? std::nullopt : DataJson::FromJson(entry->second.value);
    if (entry == data.end() && KeepUnsentProgress(nullptr, {})) return;
    if (record) {
        if (KeepUnsentProgress(&*record, entry->second.value)) return;
        LoadLastSaveTime(*record);
    } else {
        // No record yet (a new account), or one that cannot be read: the "all" answer deals with both.
        ClearData();
    }
}

// Back into the player this device last saved for, with progress no save has carried yet (a flight
// whose send never landed, play offline): if the cloud still holds this device's own last record,
// nothing happened elsewhere and the local state is kept and sent; otherwise another device played
// or the save was restored, and the player chooses. Player ids and record texts are compared, never
// e-mail texts or clocks.
// A cloud without "Data" (`record` null) holds nothing another device could have made.
bool BackendManager::KeepUnsentProgress(const Data* record, const std::string& cloudText) {
    if (!CloudSync::LastSyncedWas(_playerId)) return false;
    if (!CloudSync::HasUnsentProgress(_links.recordBuilder.Build(Clock::Now()))) return false;
    BackendLogin* login = FindLogin();
    if (login == nullptr) return false;
    if (record) PlayerPrefsSafe::SetDate(keys::LastSaveTime, record->lastSaveTime);
    if (record && !CloudSync::CloudIsThisDevicesRecord(cloudText)) {
        login->CreateChangeSavePanel();
        return true;
    }
    Log::Info("BackendManager: this device's unsent progress is kept and sent");
    PlayerPrefsSafe::SetString(keys::LastEmailLogin, _account);
    // As the local button of the choice: the menu sends the local state on start.
    StartPeriodicSave();
    platform::SceneManager::LoadScene(SceneIndex(SceneId::Menu));
    return true;
}

void BackendManager::LoadLastSaveTime(const Data& record) {
    PlayerPrefsSafe::SetDate(keys::LastSaveTime, record.lastSaveTime);
    BackendLogin* login = FindLogin();
    if (OfferLocalSave(login)) {
        login->CreateChangeSavePanel();
        return;
    }
    if (login) login->StartLoading();
    ClearData();
}

bool BackendManager::OfferLocalSave(const BackendLogin* login) const {
    if (login == nullptr || !PlayerPrefsSafe::HasKey(keys::LastOfflineSave)) return false;
    if (PlayerPrefsSafe::GetString(keys::LastEmailLogin) != PlayerPrefsSafe::GetString(keys::PlayerEmail)) return false;
    const DateTime now = Clock::Now();
    const DateTime offline = DateTime::ParseText(PlayerPrefsSafe::GetDate(keys::LastOfflineSave));
    const DateTime cloud = DateTime::ParseText(PlayerPrefsSafe::GetDate(keys::LastSaveTime));
    if (offline > now.AddMinutes(1.0)) return false;
    if (offline < cloud.AddMinutes(1.0)) return false;
    return !login->LoginInAnotherAccount();
}

void BackendManager::StartPeriodicSave() {
    if (IsPeriodicSaveRunning()) return;
    _periodicSave = StartRoutine(
        kPeriodicSaveSeconds,
        [this](platform::Routine& routine) {
            // Without a session the client could only answer "not logged in", which would throw an
            // offline menu back to the login screen.
            // While the clock check fails only the check goes out, until one passes.
            if (_links.client->IsLoggedIn()) {
                if (_clockCheckFailed) {
                    CheckDate();
                } else {
                    SaveData(CloudRecord::kLiveEntry);
                }
            }
            routine.Again(kPeriodicSaveSeconds);
        },
        platform::TimeKind::Real);
}

bool BackendManager::IsPeriodicSaveRunning() const { return _periodicSave && IsRoutineRunning(_periodicSave); }

// Lookups --------------------------------------------------------------------------------------------

Menu* BackendManager::FindMenu() const {
    platform::GameObject* object = platform::GameObject::Find(kMenuObjectName);
    return object ? object->GetComponent<Menu>() : nullptr;
}

BackendLogin* BackendManager::FindLogin() const {
    platform::GameObject* object = platform::GameObject::Find(BackendLogin::kObjectName);
    return object ? object->GetComponent<BackendLogin>() : nullptr;
}

platform::Label* BackendManager::FindStatus() const {
    platform::GameObject* object = platform::GameObject::Find(kStatusObjectName);
    return object ? object->GetComponent<platform::Label>() : nullptr;
}

void BackendManager::SetStatus(std::string_view text) {
    if (platform::Label* status = FindStatus()) status->text = std::string(text);
}

}  // namespace propwash
