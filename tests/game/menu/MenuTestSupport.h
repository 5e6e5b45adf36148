#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectPath.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/content/PlaneCatalogue.h"
#include "game/hangars/Container.h"
#include "game/menu/Menu.h"
#include "game/account/MenuBackend.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "prefs/PlayerPrefs.h"
#include "scenes/FlightSceneBuilder.h"
#include "scenes/MenuSceneBuilder.h"
#include "scenes/SceneRegistry.h"
#include "tests/support/ShippedContent.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace propwash::test {

// A stand-in for the account subsystem's backend manager: a logged-in flag and a record of calls.
class FakeMenuBackend : public platform::Component, public MenuBackend {
public:
    bool logged = false;
    std::vector<std::string> sent;  // entry names, in order
    int backupRolls = 0;
    int dateChecks = 0;
    int logouts = 0;
    int deviceLogouts = 0;
    bool guest = false;

    bool IsLogged() const override { return logged; }
    void SetLogged(bool isLogged) override { logged = isLogged; }
    void SaveData(std::string_view dataName) override { sent.emplace_back(dataName); }
    void SaveBackups() override { ++backupRolls; }
    void CheckDate() override { ++dateChecks; }
    void Logout() override { ++logouts; }
    void LogOutOfDevice() override { ++deviceLogouts; }
    bool IsGuestAccount() const override { return guest; }
    void DeleteAccount(const std::string& password, std::function<void(const std::string&)> onFailed) override {
        deletions.push_back(password);
        if (onFailed && !deletionFailure.empty()) onFailed(deletionFailure);
    }
    std::vector<std::string> deletions;  // the passwords given
    std::string deletionFailure;         // when set, every deletion fails with this text
};

// The real menu scene on the null renderer: a fresh engine with every scene registered, an in-memory
// store, a seeded generator and a set clock. Store values before Open() to start from them.
class MenuScene {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr const char* kStartTime = "15.03.2024 12:00:00";

    explicit MenuScene(std::uint32_t seed = 11) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        platform::PlayerPrefs::Install(nullptr);
        // A player who has opened the winter hangar: the New Year gift window stays away from the
        // buttons the tests press. Store 0 under "numberOfNewYear" to see it.
        PlayerPrefsSafe::SetInt(keys::NumberOfNewYear, Container::kNewYearOpened);
        platform::Random::InitState(seed);
        platform::Clock::Set(DateTime::ParseText(kStartTime));
        _engine = std::make_unique<platform::Engine>();
        RegisterAllScenes(propwash::testing::ShippedContent());
    }
    ~MenuScene() {
        _engine.reset();
        platform::Clock::UseSystemTime();
    }
    MenuScene(const MenuScene&) = delete;
    MenuScene& operator=(const MenuScene&) = delete;

    // A backend manager that survives the scene loads, as the login scene leaves one.
    FakeMenuBackend& AddBackend(bool logged) {
        platform::GameObject* object = scene().CreateObject("BackendManager");
        object->tag = std::string(MenuBackend::kTag);
        auto* backend = object->AddComponent<FakeMenuBackend>();
        backend->logged = logged;
        platform::Object::DontDestroyOnLoad(object);
        return *backend;
    }
    // The changelog opens by itself on a first start; most tests start past it.
    static void SkipChangelog() { PlayerPrefsSafe::SetInt(keys::Changelog, Menu::kChangelogVersion); }

    // Builds scene 1 now (creation runs); no frame has run yet.
    void Open() { _engine->LoadSceneNow(MenuSceneBuilder::kSceneIndex); }
    // Opens the menu and runs its first frames (start, the first plane model).
    void OpenAndSettle() {
        Open();
        Frames(2);
    }
    void Frame(double seconds = kFrame) {
        platform::Clock::Advance(seconds);
        _engine->Frame(seconds);
    }
    void Frames(int count, double seconds = kFrame) {
        for (int i = 0; i < count; ++i) Frame(seconds);
    }
    void Run(double total) { Frames(static_cast<int>(total / kFrame + 0.5)); }

    platform::Engine& engine() { return *_engine; }
    platform::Scene& scene() { return _engine->scene(); }
    Menu& menu() { return *scene().Find("MenuManager")->GetComponent<Menu>(); }
    template <class T> T& OnManager() { return *scene().Find("MenuManager")->GetComponent<T>(); }

    platform::GameObject* At(std::string_view path) { return platform::ObjectPath::Find(scene(), path); }
    bool Shown(std::string_view path) {
        platform::GameObject* object = At(path);
        return object != nullptr && object->activeInHierarchy();
    }
    std::string Text(std::string_view path) {
        platform::GameObject* object = At(path);
        auto* label = object ? object->GetComponent<platform::Label>() : nullptr;
        return label ? label->text : "<no label at " + std::string(path) + ">";
    }
    platform::Color TextColor(std::string_view path) {
        platform::GameObject* object = At(path);
        auto* label = object ? object->GetComponent<platform::Label>() : nullptr;
        return label ? label->color : platform::Color::Clear();
    }

    // The buttons bound to a handler that a player could press now, in hierarchy order.
    std::vector<platform::Button*> Pressable(std::string_view handler) {
        std::vector<platform::Button*> found;
        scene().VisitActiveComponents([&](platform::Component& component) {
            auto* button = dynamic_cast<platform::Button*>(&component);
            if (button && button->handlerName == handler && button->CanBePressed()) found.push_back(button);
            return true;
        });
        return found;
    }
    // Presses the index-th pressable button of that handler as a player's click (and the headless
    // driver) does: the press is handled in the next frame's button phase, after that frame's
    // starts, and the frame runs. Fails the test when there is no such button.
    void Click(std::string_view handler, std::size_t index = 0) {
        std::vector<platform::Button*> buttons = Pressable(handler);
        ASSERT_LT(index, buttons.size()) << "no pressable button " << index << " for " << handler;
        _engine->input().QueuePress(*buttons[index]);
        Frame();
    }
    // The Escape key for one frame.
    void Escape() {
        _engine->input().PressBack();
        Frame();
    }

    static const PlaneCatalogue& Catalogue() { return propwash::testing::ShippedContent().planes; }

private:
    std::unique_ptr<platform::Engine> _engine;
};

inline std::string PlaneName(int id) { return MenuScene::Catalogue().Planes()[static_cast<std::size_t>(id)].name; }
inline float StoredFloat(const IndexedKey<ProtectedFloat>& key, int index) { return PlayerPrefsSafe::GetFloat(key[index]); }
inline void StoreFloat(const IndexedKey<ProtectedFloat>& key, int index, float value) {
    PlayerPrefsSafe::SetFloat(key[index], value);
}
inline void Own(int id) { PlayerPrefsSafe::SetBool(keys::IsPlaneBuyed[id], true); }
inline bool StoredOwned(int id) { return PlayerPrefsSafe::GetBool(keys::IsPlaneBuyed[id]); }

}  // namespace propwash::test
