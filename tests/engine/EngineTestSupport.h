#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Collision2D.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"

namespace propwash::platform::testing {

constexpr double kFrame60 = 1.0 / 60.0;

// A fresh engine per test, a seeded generator and a shared journal the probes write to.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() { Random::InitState(12345); }

    Scene& scene() { return engine.scene(); }
    void RunFrames(int count, double dt = kFrame60) {
        for (int i = 0; i < count; ++i) engine.Frame(dt);
    }

    std::vector<std::string> journal;  // before the engine: its destructor still calls the probes
    Engine engine;
};

// Writes "<tag>.<Hook>" to the journal for every engine call it gets.
class Probe : public Component {
public:
    Probe(std::vector<std::string>& journal, std::string tag) : _journal(&journal), _tag(std::move(tag)) {}

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnCollisionEnter2D(const Collision2D& collision) override {
        Note("Enter:" + (collision.gameObject ? collision.gameObject->name : std::string("?")));
        if (onContact) onContact(collision);
    }

    std::function<void()> onUpdate;
    std::function<void(const Collision2D&)> onContact;

private:
    void Note(const std::string& hook) { _journal->push_back(_tag + "." + hook); }
    std::vector<std::string>* _journal;
    std::string _tag;
};

// The journal's entries that start with prefix, in order.
inline std::vector<std::string> Filter(const std::vector<std::string>& journal, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& entry : journal) {
        if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
    }
    return out;
}

// The journal without physics-step entries, for checks that do not depend on the step count.
inline std::vector<std::string> WithoutSteps(const std::vector<std::string>& journal) {
    std::vector<std::string> out;
    for (const auto& entry : journal) {
        if (entry.find(".FixedUpdate") == std::string::npos) out.push_back(entry);
    }
    return out;
}

inline int Count(const std::vector<std::string>& journal, const std::string& entry) {
    int n = 0;
    for (const auto& e : journal) n += e == entry ? 1 : 0;
    return n;
}

}  // namespace propwash::platform::testing
