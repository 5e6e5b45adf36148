/*
 * Builds the login scene, or just a camera and a loading object when no backend client is set. The
 * account services are kept in one static value that SetServices replaces and Build reads, so they
 * must be set before the scene is built. With a client, Build makes the manager, the canvas and a
 * bare screen object, and the panel builders then collect widget pointers in Parts::links. The
 * BackendLogin component is added last and takes those links. Buttons can be made before it
 * because their handlers look the component up at the click.
 */
#include "scenes/StartSceneBuilder.h"

#include <functional>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/account/BackendLogin.h"
#include "game/account/BackendManager.h"
#include "game/art/Palette.h"
#include "game/art/SpriteLibrary.h"
#include "game/content/GameContent.h"
#include "game/flight/Loading.h"
#include "game/account/MenuBackend.h"
#include "game/menu/ScreenShapeLayout.h"
#include "scenes/MenuSceneBuilder.h"
#include "scenes/WidgetKit.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"
#include "ui/TextInput.h"

namespace propwash {

using art::ButtonColor;
using platform::Color;
using platform::GameObject;
using platform::Ref;
using platform::Vector2;
using W = WidgetKit;
using Clicks = WidgetKit::Clicks;

namespace {

constexpr Vector2 kCentre{0.5f, 0.5f};
constexpr Color kField{0.94f, 0.95f, 0.98f, 1.0f};

// A local static is created on first use, so a call made during another file's static
// initialisation still finds it. Whatever the services hold stays held until they are replaced or
// the program ends.
AccountServices& StoredServices() {
    static AccountServices services;
    return services;
}

// A handler that calls a method of the login screen on `screen` while it exists.
std::function<void()> Call(Ref<GameObject> screen, void (BackendLogin::*method)()) {
    // Both lookups happen at the click, not here: when the button is made, the screen object has
    // no BackendLogin yet. If the object or the component is gone by then, the click does nothing.
    return [screen, method] {
        if (!screen) return;
        if (auto* login = screen->GetComponent<BackendLogin>()) (login->*method)();
    };
}

// y is counted upwards from the parent's top edge, so callers pass negative values: -170 lies
// below it. The returned component belongs to the new object; callers keep its address in the
// links.
platform::TextInput& AddInput(std::string name, GameObject& parent, float y, std::string placeholder, bool password) {
    GameObject& object = W::Widget(std::move(name), parent, {0.5f, 1.0f}, {0.0f, y}, {720.0f, 84.0f});
    W::AddImage(object, nullptr, kField, Clicks::PassThrough);  // the field's box; the input takes the click
    auto* input = object.AddComponent<platform::TextInput>();
    input->placeholder = std::move(placeholder);
    input->password = password;
    input->fontSize = 38.0f;
    input->characterLimit = 254;
    return *input;
}

// A hidden panel over the whole screen that swallows clicks, with a centred window; no title, so
// that the window's first label is the one its content puts there.
GameObject& PlainModal(std::string name, GameObject& canvas, Vector2 size) {
    GameObject& panel = W::Filling(std::move(name), canvas);
    W::AddImage(panel, nullptr, art::Palette::kModalDim, Clicks::Catch);
    GameObject& window = W::Widget("Window", panel, kCentre, {0.0f, 0.0f}, size);
    W::AddImage(window, art::SpriteLibrary::ResultPanel(), Color::White(), Clicks::Catch);
    // Only the panel is switched off. The window's own flag is untouched, so switching the panel
    // on shows both.
    panel.SetActive(false);
    return window;
}

}  // namespace

// What the panel builders share during one Build. They fill links, which Build moves into the
// login component; screen must be set before the first Button call, because each handler copies
// it.
struct StartSceneBuilder::Parts {
    BackendLogin::Links links;
    Ref<GameObject> screen;

    // Ties a button to a BackendLogin method through Call. handlerName is plain text passed beside
    // the method pointer: the compiler checks the pointer but not the text, so keeping the two
    // matched is up to the caller.
    void Button(std::string name, GameObject& parent, Vector2 anchor, Vector2 position, Vector2 size,
                ButtonColor colour, std::string caption, std::string handlerName, void (BackendLogin::*method)()) {
        W::AddButton(std::move(name), parent, anchor, position, size, colour, std::move(caption), 36.0f,
                     std::move(handlerName), Call(screen, method));
    }
};

// Replaces the whole set at once, so a field left out of the new value is not kept from the old
// one.
void StartSceneBuilder::SetServices(AccountServices services) { StoredServices() = std::move(services); }

const AccountServices& StartSceneBuilder::Services() { return StoredServices(); }

void StartSceneBuilder::Build(platform::Scene& scene, const GameContent& content) {
    scene.CreateObject("Main Camera")->AddComponent<platform::Camera>()->backgroundColor = art::Palette::kStartSky;
    // Without a client there is nothing to log in to, so no canvas, manager or login component is
    // made.
    if (!Services().client) {
        scene.CreateObject("Loading")->AddComponent<Loading>();
        return;
    }
    BuildManager(scene, content);

    GameObject& canvas = *scene.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    // Needed before BuildLoginPanel, which fetches this component from the canvas and uses it
    // without a check.
    canvas.AddComponent<ScreenShapeLayout>();
    // Later children of the canvas are drawn over earlier ones, hence the background first.
    W::AddImage(W::Filling("Background", canvas), art::SpriteLibrary::Background(), {0.5f, 0.56f, 0.7f, 1.0f},
                Clicks::PassThrough);
    GameObject& title = W::Widget("Title", canvas, {0.5f, 1.0f}, {0.0f, -40.0f}, {1400.0f, 130.0f});
    W::AddLabel(title, "Propwash", 96.0f, art::Palette::kTitle);

    // The screen's object is made first so that the buttons can call it once it carries the screen.
    GameObject& screen = *scene.CreateObject(std::string(BackendLogin::kObjectName));
    Parts parts;
    // Set before any panel is built: a handler made earlier would copy an empty reference, and its
    // button would never react.
    parts.screen = &screen;
    BuildLoginPanel(canvas, parts);
    BuildRecoveryPanel(canvas, parts);
    BuildSaveChoicePanel(canvas, parts);
    // After the recovery and save choice panels, so that a warning shows on top of either.
    BuildWarningPanel(canvas, parts);
    GameObject& status = W::Widget("StatusText", canvas, {0.5f, 0.0f}, {0.0f, 40.0f}, {1700.0f, 90.0f});
    W::AddLabel(status, "", 36.0f, art::Palette::kText);
    // Last on the canvas, so that while shown it covers the panels and the status line and catches
    // their clicks.
    BuildLoadingView(canvas, parts);

    parts.links.credentials = Services().credentials;
    parts.links.urlOpener = Services().urlOpener;
    parts.links.storePageUrl = content.links.StorePageUrl();
    // Added only when the links are complete, since the move empties parts.links. From this point
    // the buttons' handlers find their target.
    screen.AddComponent<BackendLogin>(std::move(parts.links));
}

void StartSceneBuilder::BuildManager(platform::Scene& scene, const GameContent& content) {
    // A manager kept from the game's first login scene stays the only one.
    if (GameObject::FindWithTag(MenuBackend::kTag) != nullptr) return;
    GameObject& object = *scene.CreateObject(std::string(BackendManager::kObjectName));
    // The check above searches for this tag, so without it the next login scene would make a
    // second manager.
    object.tag = std::string(MenuBackend::kTag);
    // The record builder comes from the menu's static helper, so the manager can describe a saved
    // state before any menu scene has been built.
    object.AddComponent<BackendManager>(BackendManager::Links{
        Services().client, Services().credentials, Services().device, MenuSceneBuilder::RecordBuilder(content)});
}

// Unlike the other panels here, this one is left active, so it is what the player sees first. The
// paired buttons match the 720 wide fields: 350 wide and centred at -185 and 185, they reach from
// -360 to -10 and from 10 to 360, leaving a gap of 20.
void StartSceneBuilder::BuildLoginPanel(GameObject& canvas, Parts& parts) {
    GameObject& panel = W::Widget("LoginPanel", canvas, kCentre, {0.0f, -20.0f}, {1000.0f, 760.0f});
    W::AddImage(panel, art::SpriteLibrary::ResultPanel(), Color::White(), Clicks::Catch);
    GameObject& heading = W::Widget("Title", panel, {0.5f, 1.0f}, {0.0f, -25.0f}, {900.0f, 100.0f});
    W::AddLabel(heading, "Вход в аккаунт", 56.0f, art::Palette::kTitle);
    parts.links.emailInput = &AddInput("EmailInput", panel, -170.0f, "Электронная почта", false);
    parts.links.passwordInput = &AddInput("PasswordInput", panel, -275.0f, "Пароль", true);
    parts.Button("LoginButton", panel, {0.5f, 1.0f}, {-185.0f, -400.0f}, {350.0f, 96.0f}, ButtonColor::Green, "Войти",
                 "OnLoginButtonClicked", &BackendLogin::OnLoginButtonClicked);
    parts.Button("RegisterButton", panel, {0.5f, 1.0f}, {185.0f, -400.0f}, {350.0f, 96.0f}, ButtonColor::Blue,
                 "Регистрация", "OnRegisterButtonClicked", &BackendLogin::OnRegisterButtonClicked);
    parts.Button("GuestButton", panel, {0.5f, 1.0f}, {0.0f, -515.0f}, {720.0f, 96.0f}, ButtonColor::Orange,
                 "Играть как гость", "OnPlayAsGuestButtonClicked", &BackendLogin::OnPlayAsGuestButtonClicked);
    parts.Button("ResetPasswordButton", panel, {0.5f, 1.0f}, {0.0f, -625.0f}, {720.0f, 80.0f}, ButtonColor::Grey,
                 "Забыли пароль?", "CreateResetPasswordPanel", &BackendLogin::CreateResetPasswordPanel);
    parts.links.loginPanel = &panel;
    // After the buttons, because it finds them by name among the panel's children.
    CompactLoginButtons(*canvas.GetComponent<ScreenShapeLayout>(), panel);
}

// On a short screen the four buttons are thumb-tall in two rows of two.
void StartSceneBuilder::CompactLoginButtons(ScreenShapeLayout& layout, GameObject& panel) {
    struct Place {
        const char* name;
        platform::Vector2 at;
        platform::Vector2 size;
    };
    // Both rows keep clear gaps. They are 160 apart and 132 tall, which leaves 28 between them;
    // the lower pair, 420 wide at -222 and 222, leaves 24 in the middle and ends at 432 on either
    // side, inside the panel's half width of 500.
    const Place places[] = {
        {"LoginButton", {-185.0f, -380.0f}, {350.0f, 132.0f}},
        {"RegisterButton", {185.0f, -380.0f}, {350.0f, 132.0f}},
        {"GuestButton", {-222.0f, -540.0f}, {420.0f, 132.0f}},
        {"ResetPasswordButton", {222.0f, -540.0f}, {420.0f, 132.0f}},
    };
    for (const Place& place : places) {
        // A name that is not found is passed over without a message, so a button renamed in
        // BuildLoginPanel must be renamed in the table too, or it keeps its normal place on short
        // screens.
        if (GameObject* button = panel.FindChild(place.name)) {
            layout.AddCompactPlacement(*button->GetComponent<platform::RectTransform>(), place.at, place.size);
        }
    }
}

void StartSceneBuilder::BuildRecoveryPanel(GameObject& canvas, Parts& parts) {
    GameObject& window = W::Modal("ChangePasswordPanel", canvas, {1000.0f, 620.0f}, "Восстановление пароля");
    GameObject& hint = W::Widget("Hint", window, {0.5f, 1.0f}, {0.0f, -130.0f}, {860.0f, 110.0f});
    W::AddLabel(hint, "Введите почту аккаунта: на неё придёт письмо со ссылкой для нового пароля.", 32.0f, art::Palette::kText);
    // Shares its object name with the login panel's field but has another parent; the links tell
    // the two apart by pointer.
    parts.links.emailToResetPasswordInput = &AddInput("EmailInput", window, -250.0f, "Электронная почта", false);
    parts.Button("SendButton", window, {0.5f, 0.0f}, {-200.0f, 120.0f}, {380.0f, 96.0f}, ButtonColor::Green,
                 "Отправить", "OnResetPasswordButtonClicked", &BackendLogin::OnResetPasswordButtonClicked);
    parts.Button("BackButton", window, {0.5f, 0.0f}, {200.0f, 120.0f}, {380.0f, 96.0f}, ButtonColor::Grey, "Назад",
                 "CloseResetPasswordPanel", &BackendLogin::CloseResetPasswordPanel);
    // The link is to the window's parent, the full-screen layer, so that hiding it takes the
    // dimming and the window away together.
    parts.links.changePasswordPanel = window.parent();
}

// Only the panel goes into the links, so the message has to be reachable as the first label under
// it. That is why the window has no title and the message is made before the button, whose caption
// is a label as well. Both texts start empty.
void StartSceneBuilder::BuildWarningPanel(GameObject& canvas, Parts& parts) {
    GameObject& window = PlainModal("WarningPanel", canvas, {1100.0f, 600.0f});
    GameObject& message = W::Widget("Message", window, {0.5f, 1.0f}, {0.0f, -70.0f}, {940.0f, 300.0f});
    W::AddLabel(message, "", 40.0f, art::Palette::kText);
    parts.Button("WarningButton", window, {0.5f, 0.0f}, {0.0f, 110.0f}, {480.0f, 100.0f}, ButtonColor::Orange, "",
                 "OnWarningButtonClicked", &BackendLogin::OnWarningButtonClicked);
    parts.links.warningPanel = window.parent();
}

// Two columns centred at a quarter and three quarters of the window. At 1500 wide the centres are
// 375 and 1125, so the 640 wide texts cover 55 to 695 and 805 to 1445 without touching, each above
// the button that picks its save.
void StartSceneBuilder::BuildSaveChoicePanel(GameObject& canvas, Parts& parts) {
    GameObject& window = W::Modal("ChangeSavePanel", canvas, {1500.0f, 820.0f}, "Какое сохранение использовать?");
    GameObject& online = W::Widget("OnlineSaveText", window, {0.25f, 1.0f}, {0.0f, -170.0f}, {640.0f, 360.0f});
    // The label itself is linked, not its object, so the text can be replaced without a search. It
    // is empty until then.
    parts.links.onlineSaveText = &W::AddLabel(online, "", 34.0f, art::Palette::kText);
    GameObject& offline = W::Widget("OfflineSaveText", window, {0.75f, 1.0f}, {0.0f, -170.0f}, {640.0f, 360.0f});
    parts.links.offlineSaveText = &W::AddLabel(offline, "", 34.0f, art::Palette::kText);
    parts.Button("OnlineSaveButton", window, {0.25f, 0.0f}, {0.0f, 120.0f}, {560.0f, 100.0f}, ButtonColor::Blue,
                 "Сохранение с сервера", "OnOnlineSaveButtonClicked", &BackendLogin::OnOnlineSaveButtonClicked);
    parts.Button("OfflineSaveButton", window, {0.75f, 0.0f}, {0.0f, 120.0f}, {560.0f, 100.0f}, ButtonColor::Green,
                 "Сохранение на устройстве", "OnOfflineSaveButtonClicked", &BackendLogin::OnOfflineSaveButtonClicked);
    parts.links.changeSavePanel = window.parent();
}

// There is no window here, so the link is to the full-screen layer itself. It catches clicks,
// which keeps the buttons beneath from being pressed while it is shown.
void StartSceneBuilder::BuildLoadingView(GameObject& canvas, Parts& parts) {
    GameObject& view = W::Filling("LoadingBg", canvas);
    W::AddImage(view, nullptr, art::Palette::kModalDim, Clicks::Catch);
    GameObject& text = W::Widget("Text", view, kCentre, {0.0f, 0.0f}, {1000.0f, 120.0f});
    W::AddLabel(text, "Подключение к серверу…", 52.0f, art::Palette::kTitle);
    view.SetActive(false);
    parts.links.loadingBg = &view;
}

// The services are not captured: each build reads the current ones. SetServices may therefore
// follow this registration, as long as it comes before the scene is built.
void RegisterStartScene(const GameContent& content) {
    platform::SceneManager::RegisterBuilder(StartSceneBuilder::kSceneIndex, [&content](platform::Scene& scene) {
        StartSceneBuilder::Build(scene, content);
    });
}

}  // namespace propwash
