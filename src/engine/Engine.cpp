/*
 * Runs the game frame by frame and controls how components wake, start, update and go. A woken
 * component waits in _awaitingStart until RunStarts calls Start and lists it for the per-frame
 * hooks it declares. Those lists hold plain pointers, so a destroy only marks and queues its
 * object; ProcessDestroys later runs the callbacks, takes the dead off the lists and then frees
 * them, in that order. A scene load destroys the old roots the same way before the builder fills
 * the same Scene again, with wakes held back while it builds.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <unordered_set>

#include "shared/Log.h"
#include "base/MainThreadQueue.h"
#include "engine/Collider2D.h"
#include "engine/Collision2D.h"
#include "engine/KeyCode.h"
#include "engine/Rigidbody2D.h"

namespace propwash::platform {
namespace {

// OnDestroy may destroy more; past this many rounds something destroys forever.
constexpr int kMaxDestroyRounds = 64;
// Seconds of slack for rounding in the summed clock: a destroy due at 12 s is carried out when the
// clock reads 11.9999995, not a frame later.
constexpr double kDestroyTolerance = 1e-6;

// Asked right before each call and not remembered, so a component that an earlier hook disabled,
// deactivated or destroyed in the same pass is skipped.
bool MayRunCallbacks(const Component& component) {
    return component.enabled() && !component.IsPendingDestroy() && component.gameObject().activeInHierarchy();
}

}  // namespace

Engine::Engine(EngineOptions options) : _options(options), _previous(_current) {
    // Set before the scene is made, so Engine::Current() already names this engine during the
    // Scene's construction.
    _current = this;
    _scene = std::make_unique<Scene>(*this);
}

Engine::~Engine() {
    // Runs while this engine is still in place, so OnDestroy hooks can use its scene, clocks and
    // routines. Nested engines must go newest first, since each one hands the current place back
    // to its predecessor.
    DestroyEverything();
    _current = _previous;
}

void Engine::Frame(double realDeltaSeconds) {
    assert(!_inFrame && "Frame called from inside a frame");
    _inFrame = true;
    MainThreadQueue::Instance().Drain();
    RunStarts();
    DispatchInput();
    // Time advances after the button handlers, so a pause pressed in this frame already holds it.
    int steps = _timer.AdvanceFrame(realDeltaSeconds);
    RunPhysicsSteps(steps);
    RunUpdates();
    _gameRoutines.RunDue(_timer.time());
    _realRoutines.RunDue(_timer.unscaledTime());
    RunLateUpdates();
    ProcessDestroys();
    ApplyPendingSceneLoad();
    RunEndOfFrameCallbacks();
    _input.EndFrame();
    _backgroundPulse = false;
    _inFrame = false;
}

void Engine::RunStarts() {
    if (_awaitingStart.empty()) return;
    // Swapped out first: components woken by a Start below join the emptied list and start next
    // frame, and the loop never walks a vector that is growing.
    std::vector<Component*> due;
    due.swap(_awaitingStart);
    for (Component* component : due) {
        if (component->_pendingDestroy) continue;  // never starts
        if (!MayRunCallbacks(*component)) {
            _awaitingStart.push_back(component);  // starts when first enabled and active
            continue;
        }
        component->_started = true;
        // Listed before Start runs, so the component gets its first FixedUpdate and Update in this
        // same frame if Start leaves it enabled.
        if (component->Declares(Component::kFixedUpdateHook)) _fixedUpdaters.push_back(component);
        if (component->Declares(Component::kUpdateHook)) _updaters.push_back(component);
        if (component->Declares(Component::kLateUpdateHook)) _lateUpdaters.push_back(component);
        component->Start();
    }
}

void Engine::DispatchInput() {
    if (_inputDispatcher) {
        _inputDispatcher->Dispatch(*_scene, _input);
        return;
    }
    // Nothing in the scene can take a click: the frame's pointer input goes nowhere.
    _input.TakePresses();
    _input.TakeClicks();
    _input.TakeScrolls();
    _input.TakeTyped();
}

template <void (Component::*Hook)()>
void Engine::RunHook(const std::vector<Component*>& listed) {
    // Components start only at the beginning of a frame and leave only at its end, so the list
    // keeps its length meanwhile; the count is still taken first, in case a hook ever grows it.
    std::size_t count = listed.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = listed[i];
        // The lists keep disabled components too; they are passed over here and need no new
        // listing when enabled again.
        if (MayRunCallbacks(*component)) (component->*Hook)();
    }
}

void Engine::RunPhysicsSteps(int steps) {
    _stepsLastFrame = steps;
    // A short or paused frame can have no steps: FixedUpdate and contacts are then left out, while
    // Update still runs.
    for (int step = 0; step < steps; ++step) {
        _timer.SetInFixedStep(true);
        RunHook<&Component::FixedUpdate>(_fixedUpdaters);
        _physics.MoveBodies(static_cast<float>(FrameTimer::kFixedStep));
        // A copy: handlers may add colliders while the contacts are delivered.
        _stepContacts = _physics.FindNewContacts();
        // The contacts point straight at colliders. That holds through all the handlers because
        // destroyed objects are freed only in ProcessDestroys, after the last step.
        for (const PhysicsWorld::Contact& contact : _stepContacts) {
            DeliverContact(*contact.a, *contact.b);
            DeliverContact(*contact.b, *contact.a);
        }
        _timer.AdvanceFixedTime();
        _timer.SetInFixedStep(false);
    }
}

void Engine::DeliverContact(Collider2D& self, Collider2D& other) {
    Collision2D collision;
    collision.gameObject = &other.gameObject();
    collision.collider = &other;
    collision.rigidbody = other.attachedRigidbody();
    collision.otherCollider = &self;

    GameObject* targets[2] = {&self.gameObject(), nullptr};
    // With the collider on a child and the body on its parent, both objects are told. With both on
    // one object the second target stays null, so its components hear of the contact once.
    if (Rigidbody2D* body = self.attachedRigidbody(); body && &body->gameObject() != targets[0]) {
        targets[1] = &body->gameObject();
    }
    for (GameObject* target : targets) {
        if (!target || !target->activeInHierarchy()) continue;
        // A snapshot: handlers may add components; both sides hear of the contact even when the
        // first side's handler destroyed something (removal waits for the end of the frame).
        std::vector<Component*> receivers;
        for (int i = 0; i < target->componentCount(); ++i) receivers.push_back(target->GetComponentAt(i));
        for (Component* receiver : receivers) {
            // Being enabled is not asked for here: a disabled component that has woken hears of
            // contacts too, as does one whose Start is still to come.
            if (receiver->_awoken && !receiver->_dead) receiver->OnCollisionEnter2D(collision);
        }
    }
}

void Engine::RunUpdates() { RunHook<&Component::Update>(_updaters); }

void Engine::RunLateUpdates() { RunHook<&Component::LateUpdate>(_lateUpdaters); }

void Engine::OnComponentAttached(Component& component) {
    // The casts have no run-time check. They rely on the role given to the Component constructor,
    // so only a class derived from Collider2D may pass Collider, and only one derived from
    // Rigidbody2D may pass Body.
    switch (component._physicsRole) {
        case Component::PhysicsRole::Collider: _physics.Register(static_cast<Collider2D&>(component)); break;
        case Component::PhysicsRole::Body: _physics.Register(static_cast<Rigidbody2D&>(component)); break;
        case Component::PhysicsRole::None: break;
    }
}

// Safe to call again for the same component: the flags let Awake through once. During a build the
// component is only queued, so that its Awake can find the objects built after it.
void Engine::WakeComponent(Component& component) {
    if (component._awoken || component._dead || component._pendingDestroy) return;
    if (_scene->building()) {
        if (!component._wakeQueued) {
            component._wakeQueued = true;
            _pendingWake.push_back(&component);
        }
        return;
    }
    if (!component.gameObject().activeInHierarchy()) return;  // wakes when first activated
    // Marked and queued before Awake, so a nested wake returns at once, and a component that this
    // Awake adds gets its Start after this one.
    component._awoken = true;
    _awaitingStart.push_back(&component);
    component.Awake();
    // Everything is tested again because Awake may have disabled, deactivated or destroyed the
    // component. If Awake switched it off and on, SetEnabled has already called OnEnable, and
    // _enabledCalled stops a second call.
    if (component._enabled && !component._enabledCalled && !component._pendingDestroy &&
        component.gameObject().activeInHierarchy()) {
        component._enabledCalled = true;
        component.OnEnable();
    }
}

void Engine::FlushPendingWakes() {
    std::vector<Component*> pending;
    pending.swap(_pendingWake);
    // All the flags are cleared before the first Awake, since that Awake may open another build
    // and need to queue a component that is still waiting in this batch.
    for (Component* component : pending) component->_wakeQueued = false;
    for (Component* component : pending) WakeComponent(*component);
}

void Engine::ScheduleDestroy(Object& object) {
    if (auto* gameObject = dynamic_cast<GameObject*>(&object)) {
        if (gameObject->_pendingDestroy) return;
        // The whole subtree is marked at once, so its hooks stop now, but only the top object is
        // queued; the children go with it. A second Destroy finds the mark and adds nothing.
        gameObject->ForEachInSubtree([](GameObject& each) { each.MarkPendingDestroy(); });
    } else if (auto* component = dynamic_cast<Component*>(&object)) {
        if (component->_pendingDestroy) return;
        component->_pendingDestroy = true;
        component->gameObject().scene().NoteChange();
    } else {
        return;
    }
    _destroyQueue.emplace_back(&object);
}

void Engine::ScheduleDestroy(Object& object, float seconds) {
    // NaN fails every comparison, so without this test the entry would get a due time that never
    // comes.
    if (std::isnan(seconds)) {
        Log::Warning("Destroy after NaN seconds ignored");
        return;
    }
    if (seconds <= 0.0f) {
        ScheduleDestroy(object);
        return;
    }
    // Due on the game clock, so a pause holds the destroy back: 2 seconds asked for at game time
    // 10 fall due at 12, however long that takes in real time.
    _delayedDestroys.push_back({Ref<Object>(&object), _timer.time() + static_cast<double>(seconds)});
}

void Engine::OnObjectDeactivated(GameObject&) {
    // The object passed in is not needed: testing every owner through the hierarchy also catches
    // routines on its descendants. The object must already count as inactive when this is called.
    auto inactive = [](const Component& owner) { return !owner.gameObject().activeInHierarchy(); };
    _gameRoutines.StopWhere(inactive);
    _realRoutines.StopWhere(inactive);
}

void Engine::DisableAndDestroyCallbacks(GameObject& object) {
    object.ForEachInSubtree([](GameObject& each) {
        // The count is read again on each turn because a callback may add components to the
        // object.
        for (int i = 0; i < each.componentCount(); ++i) {
            Component& component = *each.GetComponentAt(i);
            component.RunRemovalCallbacks();
        }
    });
}

void Engine::ProcessDestroys() {
    double now = _timer.time();
    // Moves the due entries to the back and keeps both groups in the order they were asked for.
    // Entries whose object is already gone stay in front and are erased below.
    auto due = std::stable_partition(_delayedDestroys.begin(), _delayedDestroys.end(), [now](const DelayedDestroy& d) {
        return !(d.object && d.dueGameTime <= now + kDestroyTolerance);
    });
    for (auto it = due; it != _delayedDestroys.end(); ++it) {
        if (Object* object = it->object.get()) ScheduleDestroy(*object);
    }
    _delayedDestroys.erase(due, _delayedDestroys.end());
    std::erase_if(_delayedDestroys, [](const DelayedDestroy& d) { return !d.object; });

    // Destroys asked for by callbacks land in the emptied queue and form the next round. What is
    // left after the last round stays queued for the next call.
    for (int round = 0; round < kMaxDestroyRounds && !_destroyQueue.empty(); ++round) {
        std::vector<Ref<Object>> batch;
        batch.swap(_destroyQueue);
        // First every OnDisable/OnDestroy (they may still read each other), then the removal.
        for (const Ref<Object>& ref : batch) {
            Object* object = ref.get();
            if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
                DisableAndDestroyCallbacks(*gameObject);
            } else if (auto* component = dynamic_cast<Component*>(object)) {
                component->RunRemovalCallbacks();
            }
        }
        // Plain pointers, gathered before MarkDead expires the life tokens; they stay valid until
        // FreeDoomed.
        std::vector<Object*> doomed;
        for (const Ref<Object>& ref : batch) {
            if (Object* object = ref.get()) doomed.push_back(object);
        }
        for (Object* object : doomed) {
            if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
                gameObject->ForEachInSubtree([](GameObject& each) { each.MarkDead(); });
            } else if (auto* component = dynamic_cast<Component*>(object)) {
                component->MarkDead();
            }
        }
        // Must come between marking and freeing: it finds the dead by their flag, which cannot be
        // read once the memory is gone.
        DropDeadFromLists();
        FreeDoomed(doomed);
    }
    if (!_destroyQueue.empty()) Log::Error("Objects keep destroying others from OnDestroy; some wait a frame");
}

void Engine::FreeDoomed(const std::vector<Object*>& doomed) {
    // Work out what to free before freeing anything: an object inside another doomed object (or a
    // component of one) goes with it.
    std::unordered_set<const GameObject*> doomedObjects;
    for (Object* object : doomed) {
        if (auto* gameObject = dynamic_cast<GameObject*>(object)) doomedObjects.insert(gameObject);
    }
    auto insideDoomed = [&doomedObjects](const GameObject* object) {
        for (; object; object = object->parent()) {
            if (doomedObjects.contains(object)) return true;
        }
        return false;
    };
    std::vector<GameObject*> objects;
    std::vector<Component*> components;
    for (Object* object : doomed) {
        if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
            // The search starts at the parent because the object itself is in the set. If a
            // parent, its child and the child's component are all doomed, only the parent is
            // removed here.
            if (!insideDoomed(gameObject->parent())) objects.push_back(gameObject);
        } else if (auto* component = dynamic_cast<Component*>(object)) {
            if (!insideDoomed(&component->gameObject())) components.push_back(component);
        }
    }
    for (Component* component : components) component->gameObject().RemoveComponent(*component);
    for (GameObject* object : objects) _scene->Remove(*object);
}

// Takes the dead out of each list of plain pointers, the physics world and both schedulers. The
// destroy queues hold Refs and need no sweep.
void Engine::DropDeadFromLists() {
    auto dead = [](const Component* component) { return component->_dead; };
    std::erase_if(_fixedUpdaters, dead);
    std::erase_if(_updaters, dead);
    std::erase_if(_lateUpdaters, dead);
    std::erase_if(_awaitingStart, dead);
    std::erase_if(_pendingWake, dead);
    _physics.DropDead();
    auto deadOwner = [](const Component& owner) { return owner._dead; };
    _gameRoutines.StopWhere(deadOwner);
    _realRoutines.StopWhere(deadOwner);
}

void Engine::RegisterSceneBuilder(int index, std::function<void(Scene&)> builder) {
    // A second builder under the same index replaces the first.
    _builders[index] = std::move(builder);
}

void Engine::RequestSceneLoad(int index) { _pendingScene = index; }

void Engine::LoadSceneNow(int index) {
    // Opening the scene now would free components that the frame's loops still point at.
    if (_inFrame) {
        Log::Warning("LoadSceneNow inside a frame: the scene opens after this frame");
        RequestSceneLoad(index);
        return;
    }
    _pendingScene.reset();
    LoadSceneInternal(index);
}

void Engine::ApplyPendingSceneLoad() {
    if (!_pendingScene) return;
    int index = *_pendingScene;
    // Cleared before the load, so a request made while the new scene is built or wakes is kept for
    // the next frame.
    _pendingScene.reset();
    LoadSceneInternal(index);
}

void Engine::LoadSceneInternal(int index) {
    auto builder = _builders.find(index);
    // Checked before anything is destroyed: an unknown index leaves the open scene as it was.
    if (builder == _builders.end()) {
        Log::Error("No scene is registered under index " + std::to_string(index));
        return;
    }
    for (int i = 0; i < _scene->rootCount(); ++i) {
        GameObject* root = _scene->GetRoot(i);
        if (!root->IsDontDestroyOnLoad()) ScheduleDestroy(*root);
    }
    // The old scene's OnDestroy hooks run here, before the index changes and before the new
    // scene's first Awake.
    ProcessDestroys();
    _scene->_index = index;
    _scene->BeginBuild();
    builder->second(*_scene);
    _scene->EndBuild();
}

int Engine::AddEndOfFrameCallback(std::function<void()> callback) {
    // Ids count up from 1 and are not handed out again after a removal, so an old id cannot remove
    // someone else's callback.
    int id = _nextCallbackId++;
    _endOfFrameCallbacks.emplace_back(id, std::move(callback));
    return id;
}

void Engine::RemoveEndOfFrameCallback(int id) {
    std::erase_if(_endOfFrameCallbacks, [id](const auto& entry) { return entry.first == id; });
}

void Engine::RunEndOfFrameCallbacks() {
    auto callbacks = _endOfFrameCallbacks;  // a callback may remove itself
    for (auto& [id, callback] : callbacks) {
        if (callback) callback();
    }
}

void Engine::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Warning("Screen size " + std::to_string(width) + "x" + std::to_string(height) + " refused");
        return;
    }
    _options.screenWidth = width;
    _options.screenHeight = height;
}

void Engine::SetSafeAreaInsets(SafeAreaInsets insets) {
    // With 0 as the first argument, std::max turns NaN into 0 as well as negative insets: −5
    // becomes 0, 40 stays 40.
    _safeArea = {std::max(0.0f, insets.left), std::max(0.0f, insets.top), std::max(0.0f, insets.right),
                 std::max(0.0f, insets.bottom)};
}

void Engine::SetPixelsPerPoint(float pixelsPerPoint) {
    // Written as a negated test so that NaN is refused too; screenHeightPoints divides by this
    // value.
    if (!(pixelsPerPoint > 0.0f)) {
        Log::Warning("Pixels per point " + std::to_string(pixelsPerPoint) + " refused");
        return;
    }
    _options.pixelsPerPoint = pixelsPerPoint;
}

void Engine::DestroyEverything() {
    // OnDestroy may create new roots, so the scene is emptied up to three times. Roots kept across
    // scene loads are not spared here.
    for (int attempt = 0; attempt < 3 && _scene->rootCount() > 0; ++attempt) {
        for (int i = 0; i < _scene->rootCount(); ++i) ScheduleDestroy(*_scene->GetRoot(i));
        ProcessDestroys();
    }
    // Whatever OnDestroy kept creating goes without callbacks.
    for (int i = 0; i < _scene->rootCount(); ++i) {
        _scene->GetRoot(i)->ForEachInSubtree([](GameObject& each) { each.MarkDead(); });
    }
    // The lists let go of the leftovers before clearing the roots drops the scene's hold on them.
    DropDeadFromLists();
    _scene->_roots.clear();
    _destroyQueue.clear();
    _delayedDestroys.clear();
}

}  // namespace propwash::platform
