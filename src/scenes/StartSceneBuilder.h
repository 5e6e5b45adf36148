#pragma once

#include <memory>
#include <string>

#include "base/UrlOpener.h"

namespace propwash {

namespace platform {
class BackendClient;
class CredentialStore;
class DeviceInfo;
class GameObject;
class Scene;
}  // namespace platform

class BackendLogin;
class ScreenShapeLayout;
struct GameContent;

// What the login scene's components talk to, made once by main (or a test) for the whole game.
struct AccountServices {
    std::shared_ptr<platform::BackendClient> client;
    std::shared_ptr<platform::CredentialStore> credentials;
    std::shared_ptr<platform::DeviceInfo> device;
    platform::UrlOpener urlOpener;
};

// Builds the login scene (scene 0): the backend manager on its first build (it survives every
// later scene, so a return to this scene finds it and never makes a second one), the login screen
// with its panels, the loading view and the status line "StatusText". Without account services
// there is no backend: the scene then opens the menu at once, offline.
class StartSceneBuilder {
public:
    static constexpr int kSceneIndex = 0;

    static void SetServices(AccountServices services);
    static const AccountServices& Services();

    // The update notice opens the store page of content.links.
    static void Build(platform::Scene& scene, const GameContent& content);

private:
    struct Parts;

    static void BuildManager(platform::Scene& scene, const GameContent& content);
    static void BuildLoginPanel(platform::GameObject& canvas, Parts& parts);
    static void CompactLoginButtons(ScreenShapeLayout& layout, platform::GameObject& panel);
    static void BuildRecoveryPanel(platform::GameObject& canvas, Parts& parts);
    static void BuildWarningPanel(platform::GameObject& canvas, Parts& parts);
    static void BuildSaveChoicePanel(platform::GameObject& canvas, Parts& parts);
    static void BuildLoadingView(platform::GameObject& canvas, Parts& parts);
};

// Registers the start scene's builder with the current engine; content must outlive it.
void RegisterStartScene(const GameContent& content);

}  // namespace propwash
