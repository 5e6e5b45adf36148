/*
 * Switches components on and off, hands their routines to the current Engine's two schedulers, and
 * runs the last callbacks at removal. _enabledCalled keeps OnEnable and OnDisable in pairs:
 * SetEnabled and RunRemovalCallbacks flip it before they call the hook, so a hook that comes back
 * here does not run twice. In an ordinary destroy the engine calls RunRemovalCallbacks first and
 * MarkDead after it.
 */
#include "engine/Component.h"

#include <cmath>

#include "shared/Log.h"
#include "engine/Engine.h"

namespace propwash::platform {

Component::~Component() = default;


void Component::SetEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    if (_gameObject) _gameObject->scene().NoteChange();
    // Before Awake only the flag changes; WakeComponent reads it later and calls OnEnable if it is
    // still set.
    if (!_awoken || !_gameObject->activeInHierarchy() || _pendingDestroy) return;
    if (enabled && !_enabledCalled) {
        _enabledCalled = true;
        OnEnable();
    } else if (!enabled && _enabledCalled) {
        _enabledCalled = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(float seconds, std::function<void(Routine&)> body, TimeKind kind) {
    if (!_gameObject->activeInHierarchy()) {
        Log::Warning("StartRoutine on the inactive object \"" + _gameObject->name + "\" is ignored");
        return {};
    }
    if (_pendingDestroy || !body) return {};
    Engine& engine = Engine::Current();
    // The start must be read from the same clock the scheduler's RunDue is given, or the wait
    // would be measured against another time.
    double now = kind == TimeKind::Game ? engine.timer().time() : engine.timer().unscaledTime();
    return engine.routines(kind).Start(*this, now, seconds, std::move(body));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (!handle || !Engine::HasCurrent()) return;
    Engine& engine = Engine::Current();
    // The caller does not name the clock, so both schedulers are asked.
    engine.routines(TimeKind::Game).Stop(handle);
    engine.routines(TimeKind::Real).Stop(handle);
}

void Component::StopAllRoutines() {
    if (!Engine::HasCurrent()) return;
    Engine& engine = Engine::Current();
    engine.routines(TimeKind::Game).StopAllOf(*this);
    engine.routines(TimeKind::Real).StopAllOf(*this);
}

bool Component::IsRoutineRunning(RoutineHandle handle) const {
    if (!handle || !Engine::HasCurrent()) return false;
    Engine& engine = Engine::Current();
    return engine.routines(TimeKind::Game).IsRunning(handle) || engine.routines(TimeKind::Real).IsRunning(handle);
}

bool Component::CompareTag(const std::string& tag) const { return _gameObject->tag == tag; }

void Component::VisitActiveComponents(const std::function<bool(Component&)>& visit) {
    Engine::Current().scene().VisitActiveComponents(visit);
}

}  // namespace propwash::platform

namespace propwash::platform {

void Component::RunRemovalCallbacks() {
    if (_enabledCalled) {
        _enabledCalled = false;
        OnDisable();
    }
    if (_awoken) {
        _awoken = false;  // once: a component may be named by its own and its object's Destroy
        OnDestroy();
    }
}

void Component::MarkDead() {
    _dead = true;
    // Set here too because the engine's final teardown can mark a component dead that was never
    // scheduled.
    _pendingDestroy = true;
    ExpireLifeToken();
}

}  // namespace propwash::platform
