#include "game/account/AccountSession.h"

#include <charconv>
#include <cmath>

#include "base/Clock.h"
#include "engine/Component.h"
#include "engine/SceneManager.h"
#include "game/account/AccountScreens.h"
#include "game/account/LoginScreen.h"
#include "game/account/MenuConnection.h"
#include "game/account/PlayerFacingError.h"
#include "game/rules/SceneId.h"
#include "game/save/CloudSync.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "online/DeviceInfo.h"
#include "prefs/PlayerPrefs.h"
#include "shared/Log.h"
#include "ui/Label.h"

namespace propwash {

using platform::BackendError;
using platform::Clock;
using platform::PlayerPrefs;

namespace {

constexpr std::string_view kCheckDateFunction = "CheckDate";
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

void Notify(const std::function<void()>& event) {
    if (event) event();
}

}  // namespace

AccountSession::AccountSession(platform::Component& owner, std::shared_ptr<platform::BackendClient> client,
                               std::shared_ptr<platform::CredentialStore> credentials,
                               std::shared_ptr<platform::DeviceInfo> device)
    : _owner(owner), _client(std::move(client)), _device(std::move(device)), _credentials(std::move(credentials)) {}

// Logins ---------------------------------------------------------------------------------------------

void AccountSession::Login(const std::string& email, const std::string& password) {
    _client->LoginWithEmail(
        email, password,
        [alive = Alive(), this, email](const platform::LoginResult& result) {
            if (!alive) return;
            _credentials.RememberDevice(result.deviceCredential);
            OnLoginSuccess(email, result.playerId);
        },
        [alive = Alive(), this](const BackendError& error) {
            if (alive) OnError(error);
        });
}

void AccountSession::LoginAsGuest() {
    _client->LoginWithCustomId(
        _device->UniqueIdentifier(), true,
        [alive = Alive(), this](const platform::LoginResult& result) {
            if (!alive) return;
            _credentials.OnGuestLoggedIn();
            OnLoginSuccess(std::string(kGuestAccount), result.playerId);
        },
        [alive = Alive(), this](const BackendError& error) {
            if (alive) OnError(error);
        });
}

void AccountSession::Register(const std::string& email, const std::string& password) {
    _client->RegisterWithEmail(
        email, password,
        [alive = Alive(), this, email, password](const platform::LoginResult& result) {
            if (!alive) return;
            _credentials.RememberDevice(result.deviceCredential);
            // A backend that issued no credential: the password typed a moment ago, from memory only.
            OnRegisterSuccess(email, result.playerId,
                              result.deviceCredential.empty() ? std::optional(password) : std::nullopt);
        },
        [alive = Alive(), this](const BackendError& error) {
            if (alive) OnError(error);
        });
}

// Logs `email` in with what this device remembered for it (its device credential, or the password
// an older version stored); false when there is nothing.
bool AccountSession::LoginWithStoredCredential(const std::string& email) {
    const std::string credential = _credentials.DeviceCredential();
    if (credential.empty()) {
        const std::optional<std::string> password = _credentials.LegacyPassword();
        if (!password) return false;
        Login(email, *password);
        return true;
    }
    _client->LoginWithDeviceCredential(
        credential,
        [alive = Alive(), this, email](const platform::LoginResult& result) {
            if (alive) OnLoginSuccess(email, result.playerId);
        },
        [alive = Alive(), this](const BackendError& error) {
            if (alive) OnDeviceLoginRefused(error);
        });
    return true;
}

void AccountSession::OnDeviceLoginRefused(const BackendError& error) {
    // Revoked (a password reset, a log-out elsewhere) or expired: the player logs in with the password.
    if (error.code == kInvalidDeviceCredentialCode) _credentials.Forget();
    OnError(error);
}

void AccountSession::OnLoginSuccess(const std::string& account, const std::string& playerId) {
    AccountScreens::SetStatus(kLoginSucceededText);
    PlayerPrefsSafe::SetBool(keys::IsOutdatedVersion, false);
    _account = account;
    _playerId = playerId;
    SettleAccountChange(playerId);
    if (LoginScreen* login = AccountScreens::Login()) {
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
void AccountSession::SettleAccountChange(const std::string& playerId) {
    if (!PlayerPrefsSafe::GetBool(keys::AccountChangePending)) return;
    if (!CloudSync::LastSyncedWas(playerId)) PlayerPrefsSafe::SetDate(keys::LastOfflineSave, SavedKeys::LongPastText);
    PlayerPrefsSafe::SetBool(keys::AccountChangePending, false);
}

// Registration and recovery ----------------------------------------------------------------------

void AccountSession::OnRegisterSuccess(const std::string& email, const std::string& playerId,
                                       const std::optional<std::string>& typedPassword) {
    _account = email;
    _playerId = playerId;
    const DateTime now = Clock::Now();
    _registration = CloudRecord::RegistrationValues{now.ToText(), NumberOfNewYear(now)};
    Notify(_events.registered);
    PlayerPrefsSafe::SetDate(keys::PlayerRegisterDate, _registration->playerRegisterDate);
    PlayerPrefsSafe::SetInt(keys::NumberOfNewYear, _registration->numberOfNewYear);
    AccountScreens::SetStatus(kRegisteredText);
    const std::string storedEmail = PlayerPrefsSafe::GetString(keys::PlayerEmail);
    if (typedPassword) {
        Login(storedEmail, *typedPassword);
    } else {
        LoginWithStoredCredential(storedEmail);
    }
}

void AccountSession::ResetPassword(const std::string& email) {
    _client->SendAccountRecoveryEmail(
        email, _client->TitleId(),
        [alive = Alive(), this] {
            if (alive) OnPasswordReset();
        },
        [alive = Alive(), this](const BackendError& error) {
            if (alive) OnError(error);
        });
}

void AccountSession::OnPasswordReset() {
    AccountScreens::SetStatus(kRecoverySentText);
    if (LoginScreen* login = AccountScreens::Login()) login->StopLoading();
}

// Log-outs and deletion ----------------------------------------------------------------------------

void AccountSession::Logout() {
    // Only the session ends: the remembered e-mail, password and device identifier stay for the
    // next automatic login, and the guest account stays reachable.
    _client->Logout();
    _registration.reset();
}

void AccountSession::LogOutOfDevice() {
    _client->LogoutAndRevokeDevice(_credentials.DeviceCredential());
    _credentials.Forget();
    _registration.reset();
    _isLogged = false;
    _statusForLoginScreen = std::string(kLoggedOutText);
}

// What a log-out or a deletion in the menu has to tell the next login screen, shown once.
void AccountSession::ShowStatusForLoginScreen() {
    if (_statusForLoginScreen.empty()) return;
    AccountScreens::SetStatus(_statusForLoginScreen);
    _statusForLoginScreen.clear();
}

void AccountSession::DeleteAccount(const std::string& password,
                                   std::function<void(const std::string& shownText)> onFailed) {
    _client->DeleteAccount(
        IsGuestAccount() ? std::string() : password,
        [alive = Alive(), this] {
            if (alive) OnAccountDeleted();
        },
        [onFailed = std::move(onFailed)](const BackendError& error) {
            // Not OnError: a wrong password must not cost the player the menu or the online state.
            if (onFailed && !error.IsSessionEnded()) onFailed(PlayerFacingError::Text(error));
        });
}

void AccountSession::OnAccountDeleted() {
    // Nothing of the deleted account stays on the device: it starts again as a new player's.
    _credentials.Forget();
    _isLogged = false;
    _registration.reset();
    Notify(_events.accountDeleted);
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

// Title data and the clock ---------------------------------------------------------------------

void AccountSession::GetTitleData() {
    _client->GetTitleData(
        [alive = Alive(), this](const std::map<std::string, std::string>& titleData) {
            if (alive) OnTitleDataRecieved(titleData);
        },
        [alive = Alive(), this](const BackendError& error) {
            if (alive) OnError(error);
        });
}

void AccountSession::OnTitleDataRecieved(const std::map<std::string, std::string>& titleData) {
    LoginScreen* login = AccountScreens::Login();
    CheckDate();
    const auto version = titleData.find(std::string(kVersionKey));
    if (version == titleData.end()) return;
    const std::optional<int> number = WholeNumber(version->second);
    if (!number) {
        Log::Warning("BackendManager: the title data's Version is not a whole number: " + version->second);
        return;
    }
    if (*number > kAppVersion) {
        const int notice = *number == kMaintenanceVersion ? LoginScreen::kMaintenanceNotice : LoginScreen::kUpdateNotice;
        if (login) login->CreateWarningPanel(true, notice);
        return;
    }
    _isLogged = true;
    Notify(_events.versionAccepted);
}

void AccountSession::CheckDate() {
    _client->ExecuteFunction(
        std::string(kCheckDateFunction),
        [alive = Alive(), this](const nlohmann::json& result) {
            if (alive) OnExecuteSuccess(result);
        },
        [alive = Alive(), this](const BackendError& error) {
            if (alive) OnError(error);
        });
}

void AccountSession::OnExecuteSuccess(const nlohmann::json& result) {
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
        seconds > kClockToleranceSeconds || seconds < -kClockToleranceSeconds || !_client->IsReachable();
    if (_clockCheckFailed) _isLogged = false;
}

// Errors ---------------------------------------------------------------------------------------------

void AccountSession::OnError(const BackendError& error) {
    // The answer of a session the player has left (a log-out, another login) tells nothing about the
    // current one.
    if (error.IsSessionEnded()) return;
    if (LoginScreen* login = AccountScreens::Login()) {
        login->StopLoading();
        platform::Label* status = AccountScreens::Status();
        if (status == nullptr) return;
        status->text = PlayerFacingError::Text(error);
        if (error.IsTransportFailure()) OnNetworkUnusable(*login);
        return;
    }
    if (MenuConnection* menu = AccountScreens::Menu()) {
        OnErrorInMenu(*menu, error);
        return;
    }
    _isLogged = false;
    Log::Warning("BackendManager: " + error.message);
}

void AccountSession::OnNetworkUnusable(LoginScreen& login) {
    _isLogged = false;
    if (PlayerPrefsSafe::DaysSinceDate(keys::LastLoginTime, Clock::Now()) > kOfflineAllowanceDays) {
        login.CreateWarningPanel(false, LoginScreen::kUpdateNotice);
    } else if (PlayerPrefsSafe::GetBool(keys::IsOutdatedVersion)) {
        login.CreateWarningPanel(true, LoginScreen::kUpdateNotice);
    } else {
        platform::SceneManager::LoadScene(SceneIndex(SceneId::Menu));
    }
}

void AccountSession::OnErrorInMenu(MenuConnection& menu, const BackendError& error) {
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

}  // namespace propwash
