/*
 * Puts the red delete button in the settings window and a password confirmation in a modal over
 * the canvas. The widgets that the deletion logic works with are noted in one set of links, which
 * goes to the AccountDeletion component as it is added to the settings window. All three buttons
 * call that component, so they are made first with empty handlers and connected at the end.
 */
#include "scenes/menu/AccountDeletionBuilder.h"

#include <string>

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/menu/AccountDeletion.h"
#include "scenes/WidgetKit.h"
#include "scenes/menu/MenuPanelKit.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/TextInput.h"

namespace propwash {

using art::ButtonColor;
using art::Palette;
using platform::GameObject;
using W = WidgetKit;
using K = MenuPanelKit;

namespace {

constexpr platform::Color kField{0.12f, 0.16f, 0.26f, 0.92f};

}  // namespace

void AccountDeletionBuilder::Build(GameObject& canvas, GameObject& settingsWindow) {
    AccountDeletion::Links links;
    GameObject& window =
        W::Modal("AccountDeletionPanel", canvas, {1200.0f, 820.0f}, std::string(AccountDeletion::kTitle));
    links.message = &K::Body(window, "", 34.0f, 330.0f);
    GameObject& field = W::Widget("PasswordInput", window, {0.5f, 0.0f}, {0.0f, 230.0f}, {720.0f, 84.0f});
    W::AddImage(field, nullptr, kField, W::Clicks::PassThrough);  // the field's box; the input takes the click
    auto* input = field.AddComponent<platform::TextInput>();
    input->placeholder = "Пароль";
    input->password = true;
    input->fontSize = 38.0f;
    input->characterLimit = 254;
    links.passwordField = &field;
    links.passwordInput = input;
    // Sits between the buttons and the field: it takes 166 to 220 pixels above the window's foot,
    // the field starts at 230.
    links.errorText = &W::AddLabel(W::Widget("ErrorText", window, {0.5f, 0.0f}, {0.0f, 166.0f}, {1000.0f, 54.0f}), "",
                                   32.0f, Palette::kText);
    // Modal returns the inner window; its parent is the whole panel with the dim layer, so showing
    // or hiding the parent moves both together.
    links.confirmPanel = window.parent();
    platform::Button& open = W::AddButton("DeleteAccountButton", settingsWindow, {0.0f, 0.0f}, {80.0f, 286.0f},
                                          {480.0f, 80.0f}, ButtonColor::Red, std::string(AccountDeletion::kButtonText),
                                          34.0f, "OnDeleteAccountButtonClicked", {});
    links.deleteButton = &open.gameObject();
    platform::Button& confirm =
        W::AddButton("ConfirmButton", window, {0.5f, 0.0f}, {-250.0f, 40.0f}, {440.0f, 100.0f}, ButtonColor::Red,
                     std::string(AccountDeletion::kConfirmText), 38.0f, "OnConfirmDeletionClicked", {});
    platform::Button& cancel =
        W::AddButton("CancelButton", window, {0.5f, 0.0f}, {250.0f, 40.0f}, {440.0f, 100.0f}, ButtonColor::Grey,
                     std::string(AccountDeletion::kCancelText), 38.0f, "OnCancelDeletionClicked", {});

    // The links have to be complete here, because the component receives them as it is created.
    // Its reference is then what the three handlers call through.
    const platform::Ref<AccountDeletion> deletion = settingsWindow.AddComponent<AccountDeletion>(links);
    open.handler = K::Call(deletion, &AccountDeletion::OnDeleteAccountButtonClicked);
    confirm.handler = K::Call(deletion, &AccountDeletion::OnConfirmDeletionClicked);
    cancel.handler = K::Call(deletion, &AccountDeletion::OnCancelDeletionClicked);
}

}  // namespace propwash
