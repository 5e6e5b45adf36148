#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/UrlOpener.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/account/LoginScreen.h"

namespace propwash {

namespace platform {
class CredentialStore;
class GameObject;
class Label;
class TextInput;
}  // namespace platform

class BackendManager;

// The login screen of scene 0, on the object named "BackendLogin": fills in the remembered e-mail
// (never a password), logs in by itself with this device's remembered login when it can, and
// offers login, registration, guest play and password recovery; shows the warning panel (update,
// maintenance, long absence) and the choice between the cloud save and a newer local one. Every
// backend action goes through the manager. No password is kept after a login: the device
// credential lives in the credential store.
class BackendLogin : public platform::Component, public LoginScreen {
public:
    static constexpr std::string_view kObjectName = LoginScreen::kObjectName;

    struct Links {
        platform::Ref<platform::TextInput> emailInput;
        platform::Ref<platform::TextInput> passwordInput;
        platform::Ref<platform::TextInput> emailToResetPasswordInput;
        platform::Ref<platform::GameObject> loadingBg;
        platform::Ref<platform::GameObject> loginPanel;
        platform::Ref<platform::GameObject> changePasswordPanel;
        platform::Ref<platform::GameObject> warningPanel;  // its first label the message, its second the caption
        platform::Ref<platform::GameObject> changeSavePanel;
        platform::Ref<platform::Label> onlineSaveText;
        platform::Ref<platform::Label> offlineSaveText;
        std::shared_ptr<platform::CredentialStore> credentials;
        platform::UrlOpener urlOpener;
        std::string storePageUrl;
    };

    explicit BackendLogin(Links links);

    void Awake() override;
    void Start() override;

    // Buttons.
    void OnLoginButtonClicked();
    void OnRegisterButtonClicked();
    void OnPlayAsGuestButtonClicked();
    void CreateResetPasswordPanel();
    void CloseResetPasswordPanel();
    void OnResetPasswordButtonClicked();
    void OnWarningButtonClicked();
    void OnOnlineSaveButtonClicked();
    void OnOfflineSaveButtonClicked();

    // What the account layer calls (LoginScreen).
    void StartLoading() override;
    void StopLoading() override;
    void CreateWarningPanel(bool isOutdatedVersion, int numOfError) override;
    void CreateChangeSavePanel() override;
    void SaveLastEmail() override;
    bool LoginInAnotherAccount() const override;

private:
    void AutoLogin();
    void SetDataToAutoLogin();
    void LoginWithFields();
    BackendManager* Manager() const;
    std::string Email() const;
    std::string Password() const;
    void SetWarningTexts(std::string_view message, std::string_view caption);

    Links _links;
    platform::Ref<platform::Component> _backendManager;
    bool _isOutdatedVersion = false;
    int _numOfError = 0;
};

}  // namespace propwash
