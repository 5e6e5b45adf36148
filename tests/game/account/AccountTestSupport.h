#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/MainThreadQueue.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectPath.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/account/BackendLogin.h"
#include "game/account/BackendManager.h"
#include "game/menu/Menu.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "online/CredentialStore.h"
#include "online/DeviceInfo.h"
#include "prefs/PlayerPrefs.h"
#include "scenes/SceneRegistry.h"
#include "scenes/StartSceneBuilder.h"
#include "tests/support/FakeBackendClient.h"
#include "tests/support/ShippedContent.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/TimeZoneForTest.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextInput.h"

namespace propwash::test {

// The game from its login scene on the null renderer, against the scripted FakeBackendClient: an
// in-memory store, a set clock in a zone without summer time, and the credential store and device
// identifier in a temporary directory. The fake's "CheckDate" reads the same clock. Given a
// `backend`, the game talks to it instead of the fake.
class AccountWorld {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr const char* kStartTime = "15.03.2024 12:00:00";

    explicit AccountWorld(std::shared_ptr<platform::BackendClient> backend = nullptr) : _zone("MSK-3") {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        platform::MainThreadQueue::Instance().Clear();
        platform::PlayerPrefs::Install(nullptr);
        platform::Random::InitState(11);
        platform::Clock::Set(DateTime::ParseText(kStartTime));
        client = std::make_shared<platform::FakeBackendClient>();
        client->SetClock([] { return platform::Clock::NowInstant(); });
        credentials = std::make_shared<platform::CredentialStore>(_directory.Path());
        AccountServices services;
        services.client = backend ? std::move(backend) : client;
        services.credentials = credentials;
        services.device = std::make_shared<platform::DeviceInfo>(_directory.Path());
        services.urlOpener = platform::UrlOpener([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        });
        StartSceneBuilder::SetServices(std::move(services));
        _engine = std::make_unique<platform::Engine>();
        RegisterAllScenes(testing::ShippedContent());
    }
    ~AccountWorld() {
        _engine.reset();
        StartSceneBuilder::SetServices({});
        platform::MainThreadQueue::Instance().Clear();
        platform::Clock::UseSystemTime();
    }
    AccountWorld(const AccountWorld&) = delete;
    AccountWorld& operator=(const AccountWorld&) = delete;

    static void SkipChangelog() { PlayerPrefsSafe::SetInt(keys::Changelog, Menu::kChangelogVersion); }
    // A player who logged in on this device before: its device credential remembered. Answers it.
    std::string RememberPlayer(const std::string& email) {
        PlayerPrefsSafe::SetString(keys::PlayerEmail, email);
        PlayerPrefsSafe::SetString(keys::LastPlayerEmail, email);
        const std::string credential = client->IssueDeviceCredential();
        credentials->Save(AccountCredentials::kDeviceCredential, credential);
        return credential;
    }
    // The same player as an older version left it: the password itself in the credential store.
    void RememberPlayerOfAnOlderVersion(const std::string& email, const std::string& password) {
        PlayerPrefsSafe::SetString(keys::PlayerEmail, email);
        PlayerPrefsSafe::SetString(keys::LastPlayerEmail, email);
        credentials->Save(AccountCredentials::kLegacyPassword, password);
    }

    void OpenLogin() {
        _engine->LoadSceneNow(StartSceneBuilder::kSceneIndex);
        Frames(2);
    }
    void Frame(double seconds = kFrame) {
        // The clock moves before the engine, so code run in this frame already sees the new time,
        // and both advance by the same amount.
        platform::Clock::Advance(seconds);
        _engine->Frame(seconds);
    }
    void Frames(int count, double seconds = kFrame) {
        for (int i = 0; i < count; ++i) Frame(seconds);
    }
    // Frames of 0.1 s for that much time (short enough that game time keeps up with real time).
    void Run(double seconds) { Frames(static_cast<int>(seconds / 0.1 + 0.5), 0.1); }

    int SceneIndex() { return _engine->activeSceneIndex(); }
    platform::Scene& scene() { return _engine->scene(); }
    BackendManager& manager() {
        // Nothing is checked for null here, so a scene holding the manager must be loaded first;
        // login() and menu() return null instead.
        return *platform::GameObject::FindWithTag(MenuBackend::kTag)->GetComponent<BackendManager>();
    }
    BackendLogin* login() {
        platform::GameObject* object = scene().Find(BackendLogin::kObjectName);
        return object ? object->GetComponent<BackendLogin>() : nullptr;
    }
    Menu* menu() {
        platform::GameObject* object = scene().Find("MenuManager");
        return object ? object->GetComponent<Menu>() : nullptr;
    }
    platform::GameObject* At(std::string_view path) { return platform::ObjectPath::Find(scene(), path); }
    // A missing object also gives false, so a mistyped path looks the same as a hidden object.
    bool Shown(std::string_view path) {
        platform::GameObject* object = At(path);
        return object != nullptr && object->activeInHierarchy();
    }
    std::string Text(std::string_view path) {
        platform::GameObject* object = At(path);
        auto* label = object ? object->GetComponent<platform::Label>() : nullptr;
        // The path in the fallback text shows up in a failed comparison and tells which label was
        // missing.
        return label ? label->text : "<no label at " + std::string(path) + ">";
    }
    void Type(std::string_view path, const std::string& text) {
        // The object and its text input must exist. Unlike Press, this runs no frame.
        At(path)->GetComponent<platform::TextInput>()->SetText(text);
    }
    // Presses the button at path as a player would; false when it is hidden or covered.
    bool Press(std::string_view path) {
        platform::GameObject* object = At(path);
        auto* button = object ? object->GetComponent<platform::Button>() : nullptr;
        if (button == nullptr || !button->Press()) return false;
        // One frame lets the game act on the press before the test looks; a refused press runs
        // none.
        Frame();
        return true;
    }
    std::string Status() { return Text("Canvas/StatusText"); }
    int Updates(std::string_view entry) {
        int count = 0;
        for (const auto& call : client->CallsOf(platform::BackendCall::UpdatePlayerData)) {
            // A call counts once if its data holds the entry, whatever else it carries.
            if (call.data.contains(std::string(entry))) ++count;
        }
        return count;
    }

    std::shared_ptr<platform::FakeBackendClient> client;
    std::shared_ptr<platform::CredentialStore> credentials;
    std::vector<std::string> opened;

private:
    testing::TimeZoneForTest _zone;
    testing::TemporaryDirectory _directory;
    // Declared last so that it is destroyed before the directory and zone, even if the constructor
    // throws and the destructor never runs.
    std::unique_ptr<platform::Engine> _engine;
};

}  // namespace propwash::test
