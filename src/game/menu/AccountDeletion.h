#pragma once

#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
class Label;
class TextInput;
}  // namespace platform

class MenuBackend;

// «Удалить аккаунт» in the settings, shown while the player is logged in (e-mail or guest): a
// confirmation that names what is lost and, for an e-mail account, asks for its password. The
// backend manager deletes the account and, once it is gone, resets the device as a new player's and
// opens the login screen; a failure is shown in the confirmation.
class AccountDeletion : public platform::Component {
public:
    static constexpr std::string_view kButtonText = "Удалить аккаунт";
    static constexpr std::string_view kTitle = "Удаление аккаунта";
    static constexpr std::string_view kEmailAccountText =
        "Аккаунт будет удалён навсегда вместе со всем, что в нём накоплено: самолётами, деньгами, опытом, "
        "ангарами, заданиями, статистикой и сохранениями на сервере. Вернуть их будет нельзя.\n\n"
        "Чтобы подтвердить, введите пароль от аккаунта.";
    static constexpr std::string_view kGuestAccountText =
        "Гостевой аккаунт этого устройства будет удалён навсегда вместе со всем, что в нём накоплено: "
        "самолётами, деньгами, опытом, ангарами, заданиями, статистикой и сохранениями на сервере. "
        "Вернуть их будет нельзя.";
    static constexpr std::string_view kConfirmText = "Удалить навсегда";
    static constexpr std::string_view kCancelText = "Отмена";
    static constexpr std::string_view kPasswordMissingText = "Введите пароль от аккаунта";
    static constexpr std::string_view kDeletingText = "Удаляем аккаунт…";

    struct Links {
        platform::Ref<platform::GameObject> deleteButton;
        platform::Ref<platform::GameObject> confirmPanel;
        platform::Ref<platform::Label> message;
        platform::Ref<platform::GameObject> passwordField;
        platform::Ref<platform::TextInput> passwordInput;
        platform::Ref<platform::Label> errorText;
    };

    explicit AccountDeletion(Links links);

    void Update() override;

    void OnDeleteAccountButtonClicked();
    void OnConfirmDeletionClicked();
    void OnCancelDeletionClicked();

private:
    MenuBackend* Backend() const;
    void ShowError(std::string_view text);

    Links _links;
    bool _inFlight = false;
};

}  // namespace propwash
