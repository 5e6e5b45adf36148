/*
 * Walks the player through deleting the account: the settings button opens a confirmation,
 * confirming sends one request to the backend, and the answer comes back as text in the error
 * label. The backend is looked up by tag on each use, and a missing one hides the button and makes
 * the handlers do nothing. _inFlight spans the time from request to answer and blocks a second
 * request.
 */
#include "game/menu/AccountDeletion.h"

#include "engine/GameObject.h"
#include "game/account/MenuBackend.h"
#include "ui/Label.h"
#include "ui/TextInput.h"

namespace propwash {

namespace {

void Show(const platform::Ref<platform::GameObject>& view, bool shown) {
    if (view) view->SetActive(shown);
}

}  // namespace

AccountDeletion::AccountDeletion(Links links) : _links(std::move(links)) {}

MenuBackend* AccountDeletion::Backend() const {
    platform::GameObject* manager = platform::GameObject::FindWithTag(MenuBackend::kTag);
    return manager ? manager->GetComponent<MenuBackend>() : nullptr;
}

void AccountDeletion::Update() {
    const MenuBackend* backend = Backend();
    const bool logged = backend != nullptr && backend->IsLogged();
    // Compares first, so SetActive runs on a change of login state and not on each frame.
    if (_links.deleteButton && _links.deleteButton->activeSelf() != logged) Show(_links.deleteButton, logged);
}

void AccountDeletion::OnDeleteAccountButtonClicked() {
    const MenuBackend* backend = Backend();
    if (backend == nullptr || !backend->IsLogged()) return;
    const bool guest = backend->IsGuestAccount();
    if (_links.message) _links.message->text = std::string(guest ? kGuestAccountText : kEmailAccountText);
    // The panel is reused, so input and error text from an earlier opening are cleared before it
    // is shown.
    if (_links.passwordInput) _links.passwordInput->SetText({});
    Show(_links.passwordField, !guest);
    ShowError({});
    Show(_links.confirmPanel, true);
}

void AccountDeletion::OnConfirmDeletionClicked() {
    MenuBackend* backend = Backend();
    if (backend == nullptr || _inFlight) return;
    std::string password;
    if (!backend->IsGuestAccount()) {
        password = _links.passwordInput ? _links.passwordInput->text() : std::string();
        // Returns before _inFlight is set, so the player can type a password and confirm again. A
        // guest skips this check and sends an empty password.
        if (password.empty()) return ShowError(kPasswordMissingText);
    }
    // Flag and progress text are set before the call: an answer delivered inside DeleteAccount
    // would otherwise be overwritten by them.
    _inFlight = true;
    ShowError(kDeletingText);
    platform::Ref<AccountDeletion> self(this);
    backend->DeleteAccount(password, [self](const std::string& shownText) {
        if (!self) return;
        self->_inFlight = false;
        self->ShowError(shownText);
    });
    // The typed password is not kept once it has gone out.
    if (_links.passwordInput) _links.passwordInput->SetText({});
}

void AccountDeletion::OnCancelDeletionClicked() {
    // Cancelling does not recall a request already sent. _inFlight stays set, so confirming in a
    // reopened panel does nothing until the answer arrives.
    if (_links.passwordInput) _links.passwordInput->SetText({});
    Show(_links.confirmPanel, false);
}

void AccountDeletion::ShowError(std::string_view text) {
    if (_links.errorText) _links.errorText->text = std::string(text);
}

}  // namespace propwash
