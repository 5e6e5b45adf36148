#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/RoutineHandle.h"

namespace propwash::platform {

class GameObject;
class Transform;
struct Collision2D;

// The base of every behaviour on a GameObject. The engine calls the virtual hooks:
//   Awake      once, when the object is first active after its scene or template is built whole
//              (or at once, for a component added outside a build);
//   OnEnable   after Awake and whenever the component becomes active and enabled again;
//   Start      once, before the component's first frame (the frame after it woke);
//   FixedUpdate every physics step (Time::deltaTime() is the step, 0.02 s);
//   Update, LateUpdate every frame (Time::deltaTime() is the frame's game time, 0 when paused);
//   OnCollisionEnter2D once when one of this object's colliders begins to touch another;
//   OnDisable, OnDestroy when it stops being active and enabled, and when it is removed.
// A constructor runs before the component is attached: it must not touch gameObject().
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not scheduled for destruction.
    bool isActiveAndEnabled() const;
    // Destroy was called on it or its object (it is removed at the end of the frame).
    bool IsPendingDestroy() const { return _pendingDestroy; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Runs body once after `seconds` on the chosen clock; inside, routine.Again(s) re-arms the same
    // handle. A routine started inside another routine runs on a later pass even with a zero wait.
    // The routine belongs to this component: it never runs after the component is destroyed or
    // while the object is scheduled for destruction, and deactivating the object stops it (as the
    // common engines do). Starting one on an inactive object logs and returns an empty handle.
    RoutineHandle StartRoutine(float seconds, std::function<void(Routine&)> body, TimeKind kind = TimeKind::Game);
    // Stops the routine (and its future re-arms); unknown or finished handles are ignored.
    void StopRoutine(RoutineHandle handle);
    // Stops this component's routines only; its siblings' keep running.
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

    bool CompareTag(const std::string& tag) const;

    // Shortcuts to the same lookups on gameObject() (defined in GameObject.h).
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInParent() const;
    template <class T> T* GetComponentInChildren() const;
    template <class T> std::vector<T*> GetComponentsInChildren() const;

    // The first component of type T on an object active in the current scene (hierarchy order), or
    // null; objects scheduled for destruction are skipped.
    template <class T> static T* FindObjectOfType();
    template <class T> static std::vector<T*> FindObjectsOfType();

protected:
    // What the physics world keeps of a component; colliders and bodies say so when they are made,
    // so that attaching a component needs no type test.
    enum class PhysicsRole : std::uint8_t { None, Collider, Body };
    explicit Component(PhysicsRole role) : _physicsRole(role) {}

private:
    friend class GameObject;
    friend class Engine;
    friend class Scene;
    friend class PhysicsWorld;
    friend class RoutineScheduler;

    // Calls visit for each component on every active object of the current scene, hierarchy
    // order, until visit returns false.
    static void VisitActiveComponents(const std::function<bool(Component&)>& visit);
    void RunRemovalCallbacks();  // OnDisable if enabled, OnDestroy if awoken; once
    void MarkDead();

    // The per-frame hooks the component's class declares (AddComponent finds them out): the engine
    // lists a component only for those, so a hook it never declared costs nothing per frame.
    enum Hook : std::uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4 };
    static constexpr std::uint8_t kEveryHook = kFixedUpdateHook | kUpdateHook | kLateUpdateHook;
    template <class T> static constexpr std::uint8_t HooksDeclaredBy();
    bool Declares(Hook hook) const { return (_hooks & hook) != 0; }

    GameObject* _gameObject = nullptr;
    std::uint8_t _hooks = kEveryHook;
    PhysicsRole _physicsRole = PhysicsRole::None;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledCalled = false;  // OnEnable has run and OnDisable has not since
    bool _pendingDestroy = false;
    bool _wakeQueued = false;  // waiting in the engine's list for the build to end
    bool _dead = false;  // destroyed this pass; engine lists drop it before it is freed
};

// &T::Update names Component::Update exactly when no class from Component down to T redeclares
// Update. When it cannot be named here at all (redeclared as private or protected, or overloaded)
// some class did redeclare it, so that counts as declared too.
template <class T>
constexpr std::uint8_t Component::HooksDeclaredBy() {
    using Hook = void (Component::*)();
    std::uint8_t hooks = 0;
    if (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), Hook>; }) hooks |= kFixedUpdateHook;
    if (!requires { requires std::is_same_v<decltype(&T::Update), Hook>; }) hooks |= kUpdateHook;
    if (!requires { requires std::is_same_v<decltype(&T::LateUpdate), Hook>; }) hooks |= kLateUpdateHook;
    return hooks;
}

template <class T>
T* Component::FindObjectOfType() {
    T* found = nullptr;
    VisitActiveComponents([&found](Component& component) {
        found = dynamic_cast<T*>(&component);
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> Component::FindObjectsOfType() {
    std::vector<T*> found;
    VisitActiveComponents([&found](Component& component) {
        if (T* typed = dynamic_cast<T*>(&component)) found.push_back(typed);
        return true;
    });
    return found;
}

}  // namespace propwash::platform

// GameObject completes the lookup shortcuts above; either header may be included first.
#include "engine/GameObject.h"
