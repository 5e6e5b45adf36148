/*
 * Drives the login screen: it turns button presses into calls on the backend manager and swaps
 * panels while an answer is awaited. Awake fills the e-mail field and finds the manager, and Start
 * relies on both when it tries an automatic login. The account in use is read from the input
 * fields, so the automatic and guest paths go through them too. The account layer calls back to
 * end the loading state, raise a warning or offer the choice of saves.
 */
#include "game/account/BackendLogin.h"

#include <vector>

#include "shared/Log.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "game/account/BackendManager.h"
#include "game/account/MenuBackend.h"
#include "game/rules/SceneId.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "online/CredentialStore.h"
#include "prefs/PlayerPrefs.h"
#include "ui/Label.h"
#include "ui/TextInput.h"

namespace propwash {

using platform::PlayerPrefs;

namespace {

constexpr std::string_view kUpdateMessage = "Вышла новая версия игры. Пожалуйста, обновите приложение.";
constexpr std::string_view kUpdateCaption = "Обновить";
constexpr std::string_view kMaintenanceMessage = "На сервере проводятся технические работы. Пожалуйста, подождите.";
constexpr std::string_view kMaintenanceCaption = "Ок";
constexpr std::string_view kAbsenceMessage =
    "Вы не были онлайн 10 дней или более. Чтобы зайти, вам нужно подключиться к своему аккаунту.";
constexpr std::string_view kAbsenceCaption = "Подключиться";
constexpr std::string_view kOnlineSavePrefix = "Ваши данные были сохранены на сервере ";
constexpr std::string_view kOfflineSavePrefix = "Ваши данные были сохранены локально ";
constexpr std::string_view kSaveQuestion = "\nХотите ли вы использовать это сохранение?";

// An unset link is skipped, so a screen without one of the panels still works.
void Show(const platform::Ref<platform::GameObject>& view, bool shown) {
    if (view) view->SetActive(shown);
}

}  // namespace

BackendLogin::BackendLogin(Links links) : _links(std::move(links)) {}

void BackendLogin::Awake() {
    // The password is never remembered, so its field starts empty.
    if (_links.emailInput) _links.emailInput->SetText(PlayerPrefsSafe::GetString(keys::PlayerEmail));
    if (platform::GameObject* manager = platform::GameObject::FindWithTag(MenuBackend::kTag)) {
        _backendManager = manager->GetComponent<BackendManager>();
    }
}

void BackendLogin::Start() {
    if (BackendManager* manager = Manager()) manager->ShowStatusForLoginScreen();
    AutoLogin();
}

// The cast holds because only Awake assigns the reference, from a lookup of exactly this type. The
// result is null when no tagged object was found, so callers test it.
BackendManager* BackendLogin::Manager() const { return static_cast<BackendManager*>(_backendManager.get()); }

std::string BackendLogin::Email() const { return _links.emailInput ? _links.emailInput->text() : std::string(); }

std::string BackendLogin::Password() const {
    return _links.passwordInput ? _links.passwordInput->text() : std::string();
}

// Does nothing when the manager is already logged in, which can happen because the manager
// outlives scene changes.
void BackendLogin::AutoLogin() {
    BackendManager* manager = Manager();
    if (manager == nullptr || manager->IsLogged()) return;
    if (!PlayerPrefsSafe::HasKey(keys::PlayerEmail)) return;
    // The device's login stands for the stored password; the guest's empty one still counts.
    if (!manager->Credentials().HasStoredLogin()) return;
    // The guest button does not store PlayerEmail itself, so the last account saved after a login
    // decides here, not the e-mail Awake put in the field.
    if (PlayerPrefsSafe::GetString(keys::LastPlayerEmail) == BackendManager::kGuestAccount) {
        OnPlayAsGuestButtonClicked();
    } else {
        OnLoginButtonClicked();
    }
}

// The comparison must come before the new e-mail is stored; afterwards both sides would be equal
// and the old account's device login would survive. With A stored and B typed, A's login is
// forgotten; with A typed again it is kept.
void BackendLogin::SetDataToAutoLogin() {
    const std::string email = Email();
    // What this device remembered belongs to the e-mail it was issued for: another account typed in
    // must log in with its own password.
    if (BackendManager* manager = Manager()) {
        if (email == BackendManager::kGuestAccount) {
            manager->RememberTypedGuest();
        } else if (email != PlayerPrefsSafe::GetString(keys::PlayerEmail)) {
            manager->ForgetDeviceLogin();
        }
    }
    PlayerPrefsSafe::SetString(keys::PlayerEmail, email);
}

void BackendLogin::LoginWithFields() {
    if (BackendManager* manager = Manager()) {
        if (Email() == BackendManager::kGuestAccount) {
            // A typed password wins and the stored login is then not tried. With an empty field
            // the stored login goes first, and only if there is none does Login run with the empty
            // password.
            manager->LoginAsGuest();
        } else if (!Password().empty() || !manager->LoginWithStoredCredential(Email())) {
            manager->Login(Email(), Password());
        }
    }
    StartLoading();
}

void BackendLogin::OnLoginButtonClicked() {
    SetDataToAutoLogin();
    LoginWithFields();
}

void BackendLogin::OnRegisterButtonClicked() {
    SetDataToAutoLogin();
    if (BackendManager* manager = Manager()) manager->Register(Email(), Password());
    StartLoading();
}

void BackendLogin::OnPlayAsGuestButtonClicked() {
    // The name goes into the field because SaveLastEmail later reads the account from there; that
    // is how the next start recognises a guest.
    if (_links.emailInput) _links.emailInput->SetText(std::string(BackendManager::kGuestAccount));
    if (_links.passwordInput) _links.passwordInput->SetText({});
    if (BackendManager* manager = Manager()) manager->LoginAsGuest();
    StartLoading();
}

void BackendLogin::CreateResetPasswordPanel() {
    Show(_links.changePasswordPanel, true);
    Show(_links.loginPanel, false);
}

void BackendLogin::CloseResetPasswordPanel() {
    Show(_links.changePasswordPanel, false);
    Show(_links.loginPanel, true);
}

void BackendLogin::OnResetPasswordButtonClicked() {
    const std::string email = _links.emailToResetPasswordInput ? _links.emailToResetPasswordInput->text() : "";
    if (BackendManager* manager = Manager()) manager->ResetPassword(email);
    Show(_links.changePasswordPanel, false);
    StartLoading();
}

// Also hides an earlier warning, so a retry from the warning panel starts with only the loading
// view.
void BackendLogin::StartLoading() {
    Show(_links.warningPanel, false);
    Show(_links.loadingBg, true);
    Show(_links.loginPanel, false);
}

void BackendLogin::StopLoading() {
    Show(_links.loadingBg, false);
    Show(_links.loginPanel, true);
}

// Both arguments are kept because OnWarningButtonClicked picks its action from them later.
void BackendLogin::CreateWarningPanel(bool isOutdatedVersion, int numOfError) {
    _isOutdatedVersion = isOutdatedVersion;
    _numOfError = numOfError;
    // StopLoading brings the login panel back, so that panel has to be hidden again at the end.
    StopLoading();
    Show(_links.warningPanel, true);
    if (numOfError == kUpdateNotice && isOutdatedVersion) {
        SetWarningTexts(kUpdateMessage, kUpdateCaption);
        PlayerPrefsSafe::SetBool(keys::IsOutdatedVersion, true);
    } else if (numOfError == kMaintenanceNotice && isOutdatedVersion) {
        SetWarningTexts(kMaintenanceMessage, kMaintenanceCaption);
        PlayerPrefsSafe::SetBool(keys::TechnicalWorks, true);
    } else {
        // Reached whenever the version is not outdated, whatever the number.
        SetWarningTexts(kAbsenceMessage, kAbsenceCaption);
    }
    Show(_links.loginPanel, false);
}

// Labels are matched by position: the first takes the message, the second the caption. A panel
// with a single label shows just the message.
void BackendLogin::SetWarningTexts(std::string_view message, std::string_view caption) {
    if (!_links.warningPanel) return;
    const std::vector<platform::Label*> labels = _links.warningPanel->GetComponentsInChildren<platform::Label>();
    if (!labels.empty()) labels[0]->text = std::string(message);
    if (labels.size() > 1) labels[1]->text = std::string(caption);
}

// Maintenance logs out and opens the menu, an outdated version opens the store page, and the
// absence warning logs in again with the current fields.
void BackendLogin::OnWarningButtonClicked() {
    if (_isOutdatedVersion && _numOfError == kMaintenanceNotice) {
        if (BackendManager* manager = Manager()) {
            manager->SetLogged(false);
            manager->Logout();
        }
        platform::SceneManager::LoadScene(SceneIndex(SceneId::Menu));
    } else if (_isOutdatedVersion) {
        if (_links.storePageUrl.empty()) {
            Log::Warning("BackendLogin: no store page address is configured");
        } else {
            _links.urlOpener.Open(_links.storePageUrl);
        }
    } else {
        LoginWithFields();
    }
}

// CloudSave writes the cloud record's time to LastSaveTime before it calls this, so the first text
// shows the date of the record just fetched.
void BackendLogin::CreateChangeSavePanel() {
    StopLoading();
    if (_links.onlineSaveText) {
        _links.onlineSaveText->text =
            std::string(kOnlineSavePrefix) + PlayerPrefsSafe::GetDate(keys::LastSaveTime) + std::string(kSaveQuestion);
    }
    if (_links.offlineSaveText) {
        _links.offlineSaveText->text =
            std::string(kOfflineSavePrefix) + PlayerPrefsSafe::GetDate(keys::LastOfflineSave) + std::string(kSaveQuestion);
    }
    Show(_links.changeSavePanel, true);
    Show(_links.loginPanel, false);
}

// Discards the local state only once the cloud record has arrived: ClearData resets and applies in
// the successful answer, then opens the menu.
void BackendLogin::OnOnlineSaveButtonClicked() {
    StartLoading();
    Show(_links.changeSavePanel, false);
    if (BackendManager* manager = Manager()) manager->ClearData();
}

void BackendLogin::OnOfflineSaveButtonClicked() {
    StartLoading();
    Show(_links.changeSavePanel, false);
    // The local state is this account's from now on: it is sent every 13 seconds like a cloud one,
    // or the menu's one-minute watch would log an idle player out.
    if (BackendManager* manager = Manager()) manager->StartPeriodicSave();
    platform::SceneManager::LoadScene(SceneIndex(SceneId::Menu));
}

// Reads the field, not the stored PlayerEmail, so the field must still name the account that
// logged in.
void BackendLogin::SaveLastEmail() {
    PlayerPrefsSafe::SetString(keys::LastPlayerEmail, Email());
    // Logged in: the typed password has done its job and is not kept in the field.
    if (_links.passwordInput) _links.passwordInput->SetText({});
}

// PlayerEmail is stored when an attempt starts and LastPlayerEmail by SaveLastEmail, so the two
// differ while switching accounts. CloudSave then does not offer the local save on the strength of
// its date.
bool BackendLogin::LoginInAnotherAccount() const {
    return PlayerPrefsSafe::GetString(keys::PlayerEmail) != PlayerPrefsSafe::GetString(keys::LastPlayerEmail);
}

}  // namespace propwash
