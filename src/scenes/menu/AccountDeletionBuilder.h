#pragma once

namespace propwash {

namespace platform {
class GameObject;
}

// «Удалить аккаунт» in the settings window and its confirmation (built over the settings), with the
// AccountDeletion component on the settings window.
class AccountDeletionBuilder {
public:
    static void Build(platform::GameObject& canvas, platform::GameObject& settingsWindow);
};

}  // namespace propwash
