#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <stdlib.h>

#include <gtest/gtest.h>

#include "base/Clock.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "game/save/PrefsCommand.h"
#include "host/Autopilot.h"
#include "host/HeadlessDriver.h"
#include "prefs/PlayerPrefs.h"
#include "tests/support/TemporaryDirectory.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/TextInput.h"

namespace propwash::platform::testing {

using propwash::testing::TemporaryDirectory;

// Counts what the input looks like in each frame it updates.
class InputRecorder : public Component {
public:
    int frames = 0;
    int escapeFrames = 0;
    int spaceFrames = 0;
    int touchFrames = 0;
    void Update() override {
        ++frames;
        escapeFrames += Input::GetKey(KeyCode::Escape) ? 1 : 0;
        spaceFrames += Input::GetKey(KeyCode::Space) ? 1 : 0;
        touchFrames += Input::touchCount() > 0 ? 1 : 0;
    }
};

// A fresh engine, an in-memory store, a fixed clock and a driver writing into strings. Scenes are
// built by the test through Build(); every static switch the driver touches is reset afterwards.
class DriverTest : public ::testing::Test {
protected:
    DriverTest() {
        PlayerPrefs::Install(nullptr);
        Clock::Set(DateTime(2024, 3, 1, 12, 0, 0));
        Autopilot::SetPilot({});
    }
    ~DriverTest() override {
        driver.reset();
        Autopilot::SetPilot({});
        Clock::UseSystemTime();
    }

    // Registers fn as scene 0 and opens it; the driver is made afterwards, as the game does.
    void Build(std::function<void(Scene&)> fn) {
        engine.RegisterSceneBuilder(0, std::move(fn));
        engine.LoadSceneNow(0);
        driver = std::make_unique<HeadlessDriver>(engine, 1.0 / 60.0, out, err);
        driver->SetPrefsReader(PrefsValueJson);
    }
    int Run(const std::string& script) {
        std::istringstream in(script);
        return driver->Run(in);
    }

    static GameObject* MakeCanvas(Scene& scene) {
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        return canvas;
    }
    // A 200×100 button centred at position (reference pixels from the canvas centre, y up).
    static Button* MakeButton(Scene& scene, GameObject* parent, const std::string& name, const std::string& handler,
                              Vector2 position, std::function<void()> onClick) {
        GameObject* object = scene.CreateObject(name, parent);
        object->AddComponent<RectTransform>()->Centered(position, {200.0f, 100.0f});
        object->AddComponent<Image>();
        Button* button = object->AddComponent<Button>();
        button->SetHandler(handler, std::move(onClick));
        return button;
    }
    // An image covering the whole canvas: it takes every click above what was made before it.
    static GameObject* MakePanel(Scene& scene, GameObject* parent, const std::string& name) {
        GameObject* panel = scene.CreateObject(name, parent);
        panel->AddComponent<Image>()->color = Color{0.0f, 0.0f, 0.0f, 0.5f};
        return panel;
    }

    Engine engine;
    std::ostringstream out;
    std::ostringstream err;
    std::unique_ptr<HeadlessDriver> driver;
};

}  // namespace propwash::platform::testing
