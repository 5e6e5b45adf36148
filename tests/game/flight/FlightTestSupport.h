#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "game/flight/GameManager.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "prefs/PlayerPrefs.h"
#include "scenes/FlightSceneBuilder.h"
#include "tests/support/ShippedContent.h"

namespace propwash::test {

// The values of one plane as the menu saves them before a flight.
struct SavedPlane {
    int id = 0;
    float startSpeed = 330.0f;
    float maxSpeed = 500.0f;
    float controllAbility = 4.0f;
    float multiplier = 1.0f;
    float weight = 2000.0f;
    float power = 1000.0f;
};

inline void SavePlane(const SavedPlane& plane) {
    PlayerPrefsSafe::SetFloat(keys::StartSpeed, plane.startSpeed);
    PlayerPrefsSafe::SetFloat(keys::MaxSpeed, plane.maxSpeed);
    PlayerPrefsSafe::SetFloat(keys::ControllAbility, plane.controllAbility);
    PlayerPrefsSafe::SetFloat(keys::Multiplier, plane.multiplier);
    PlayerPrefsSafe::SetFloat(keys::Weight, plane.weight);
    PlayerPrefsSafe::SetFloat(keys::Power, plane.power);
    PlayerPrefsSafe::SetInt(keys::IdPlayerPlane, plane.id);
}

// A real flight scene on the null renderer: a fresh engine, an in-memory store, a seeded random
// generator and a set clock. Frames are driven by hand at the 0.02 s physics step unless told.
class FlightScene {
public:
    static constexpr double kStep = 0.02;

    explicit FlightScene(std::uint32_t seed = 7) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        platform::PlayerPrefs::Install(nullptr);
        platform::Random::InitState(seed);
        platform::Clock::Set(DateTime::ParseText("15.03.2024 12:00:00"));
        _engine = std::make_unique<platform::Engine>();
        RegisterFlightScene(propwash::testing::ShippedContent());
    }
    ~FlightScene() {
        _engine.reset();
        platform::Clock::UseSystemTime();
    }

    // Builds scene 2 now (the manager wakes); no frame has run yet.
    void Open() { _engine->LoadSceneNow(FlightSceneBuilder::kSceneIndex); }
    void Frame(double seconds = kStep) { _engine->Frame(seconds); }
    void Frames(int count, double seconds = kStep) {
        for (int i = 0; i < count; ++i) _engine->Frame(seconds);
    }
    // Runs frames of `seconds` each for `total` seconds.
    void Run(double total, double seconds = kStep) {
        const int count = static_cast<int>(total / seconds + 0.5);
        Frames(count, seconds);
    }
    void HoldClimb(bool held) { _engine->input().SetKeyHeld(platform::KeyCode::Space, held); }

    platform::Engine& engine() { return *_engine; }
    platform::Scene& scene() { return _engine->scene(); }
    platform::GameObject* Find(std::string_view name) { return scene().Find(name); }
    GameManager& Manager() { return *Find("GameManager")->GetComponent<GameManager>(); }
    template <class T> T& OnManager() { return *Find("GameManager")->GetComponent<T>(); }
    platform::GameObject& Holder() { return *Find("Player"); }
    platform::GameObject* PlayerPlane() {
        platform::GameObject& holder = Holder();
        return holder.childCount() > 0 ? holder.GetChild(0) : nullptr;
    }
    platform::GameObject& Opponents() { return *Find("Opponents"); }

private:
    std::unique_ptr<platform::Engine> _engine;
};

}  // namespace propwash::test
