#pragma once

#include <cassert>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/FrameTimer.h"
#include "engine/InputDispatcher.h"
#include "engine/InputState.h"
#include "engine/PhysicsWorld.h"
#include "engine/Ref.h"
#include "engine/RoutineScheduler.h"
#include "engine/Scene.h"

namespace propwash::platform {

struct EngineOptions {
    // Output size in pixels the UI is laid out for and clicks are hit-tested against; the window
    // and the headless driver keep it equal to their renderer's size.
    int screenWidth = 1920;
    int screenHeight = 1080;
    // Output pixels per screen point (a CSS pixel in the page, a window point natively): how large
    // the screen is to the player's eye and thumb, whatever its pixel count.
    float pixelsPerPoint = 1.0f;
};

// Owns the open scene and everything that runs it: time, input, routines, physics. One Engine is
// current at a time (the newest); the static facades (Time, Input, SceneManager, Application, ...)
// talk to it. Tests create a fresh Engine each. Main thread only.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current() {  // asserts that one exists
        assert(_current && "no Engine exists");
        return *_current;
    }
    static bool HasCurrent() { return _current != nullptr; }

    // One frame, in this order: drain the MainThreadQueue; Start for components that woke before
    // this frame; button handlers for this frame's clicks (input is fed by the caller beforehand);
    // the clocks advance (so a pause pressed in this frame already holds); whole physics steps (each: FixedUpdate, bodies move, the step's new contacts are delivered to
    // OnCollisionEnter2D of both sides); Update; due routines (game, then real time); LateUpdate;
    // the frame's destroys (and due delayed destroys); the scene load; end-of-frame callbacks; the
    // input's one-frame state is cleared.
    // Time: the real delta is clamped to 0.25 s and multiplied by the time scale before it enters
    // the 0.02 s step accumulator; at most 8 steps run, surplus time is dropped.
    void Frame(double realDeltaSeconds);
    bool inFrame() const { return _inFrame; }

    Scene& scene() { return *_scene; }
    FrameTimer& timer() { return _timer; }
    InputState& input() { return _input; }
    // Who takes the frame's clicks and typed text; the UI layer installs itself (not owned).
    void SetInputDispatcher(InputDispatcher* dispatcher) { _inputDispatcher = dispatcher; }
    bool HasInputDispatcher() const { return _inputDispatcher != nullptr; }
    RoutineScheduler& routines(TimeKind kind) { return kind == TimeKind::Game ? _gameRoutines : _realRoutines; }
    PhysicsWorld& physics() { return _physics; }

    // Scenes by build index (SceneManager forwards here).
    void RegisterSceneBuilder(int index, std::function<void(Scene&)> builder);
    void RequestSceneLoad(int index);  // applied after the current (or next) frame
    void LoadSceneNow(int index);      // applied at once; for start-up and tests, never inside a frame
    bool sceneLoadPending() const { return _pendingScene.has_value(); }
    int activeSceneIndex() const { return _scene->index(); }

    // Called after the frame's scene load, in registration order (the preference store commits here).
    int AddEndOfFrameCallback(std::function<void()> callback);
    void RemoveEndOfFrameCallback(int id);

    void SetScreenSize(int width, int height);
    int screenWidth() const { return _options.screenWidth; }
    int screenHeight() const { return _options.screenHeight; }
    void SetPixelsPerPoint(float pixelsPerPoint);
    float pixelsPerPoint() const { return _options.pixelsPerPoint; }
    float screenHeightPoints() const { return static_cast<float>(_options.screenHeight) / _options.pixelsPerPoint; }

    int targetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int framesPerSecond) { _targetFrameRate = framesPerSecond; }
    bool quitRequested() const { return _quitRequested; }
    void RequestQuit() { _quitRequested = true; }
    // The host saw the game leave the player's view (a hidden tab, a phone turned to portrait, a
    // window that lost focus or was minimised): Application::wentToBackground() reads true for the
    // next frame (or the current one, when said inside a frame), then false again.
    void SendToBackground() { _backgroundPulse = true; }
    bool wentToBackground() const { return _backgroundPulse; }

    int physicsStepsLastFrame() const { return _stepsLastFrame; }

    // Engine internals used by GameObject, Component and Scene.
    void OnComponentAttached(Component& component);
    void WakeComponent(Component& component);  // Awake (+ OnEnable) once, if its object is active
    void FlushPendingWakes();                   // the outermost build has ended
    void ScheduleDestroy(Object& object);
    void ScheduleDestroy(Object& object, float seconds);
    void OnObjectDeactivated(GameObject& object);
    void ProcessDestroys();

private:
    void RunStarts();
    void DispatchInput();
    void DeliverContact(Collider2D& self, Collider2D& other);
    void LoadSceneInternal(int index);
    void RunPhysicsSteps(int steps);
    void RunUpdates();
    void RunLateUpdates();
    template <void (Component::*Hook)()> static void RunHook(const std::vector<Component*>& listed);
    void ApplyPendingSceneLoad();
    void RunEndOfFrameCallbacks();
    void CollectDead(GameObject& object, std::vector<Component*>& dead);
    void DisableAndDestroyCallbacks(GameObject& object);
    void DropDeadFromLists();
    void FreeDoomed(const std::vector<Object*>& doomed);
    void DestroyEverything();

    struct DelayedDestroy {
        Ref<Object> object;
        double dueGameTime;
    };

    static inline Engine* _current = nullptr;  // the newest engine; read on every Time and Input call

    EngineOptions _options;
    Engine* _previous;
    std::unique_ptr<Scene> _scene;
    FrameTimer _timer;
    InputState _input;
    InputDispatcher* _inputDispatcher = nullptr;
    RoutineScheduler _gameRoutines{TimeKind::Game};
    RoutineScheduler _realRoutines{TimeKind::Real};
    PhysicsWorld _physics;

    bool _backgroundPulse = false;
    std::map<int, std::function<void(Scene&)>> _builders;
    std::optional<int> _pendingScene;
    std::vector<std::pair<int, std::function<void()>>> _endOfFrameCallbacks;
    int _nextCallbackId = 1;

    // Started components that declare the hook, each list in start order.
    std::vector<Component*> _fixedUpdaters;
    std::vector<Component*> _updaters;
    std::vector<Component*> _lateUpdaters;
    std::vector<PhysicsWorld::Contact> _stepContacts;  // reused by every step
    std::vector<Component*> _awaitingStart;  // woke, Start not run yet
    std::vector<Component*> _pendingWake;    // added or activated during a build
    std::vector<Ref<Object>> _destroyQueue;
    std::vector<DelayedDestroy> _delayedDestroys;

    bool _inFrame = false;
    int _stepsLastFrame = 0;
    int _targetFrameRate = 60;
    bool _quitRequested = false;
};

}  // namespace propwash::platform
