/*
 * Owns the tree of game objects and handles making, finding and removing them. CreateObject hands
 * ownership to the parent's child list or, without a parent, to the root list; templates run their
 * builder on top of that, inside a build. Builds are counted by depth, and closing the outermost
 * one has the engine flush the pending wakes. Lookups share one pre-order walk that their callback
 * can stop. Destroy only passes the request to the engine, whereas Remove takes an object out of
 * its list and frees it.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "shared/Log.h"
#include "engine/Engine.h"

namespace propwash::platform {
Scene::Scene(Engine& engine) : _engine(&engine) {}

Scene::~Scene() = default;

Scene& Scene::Current() { return Engine::Current().scene(); }

std::unique_ptr<GameObject> Scene::NewObject(std::string name) {
    ++_objectCount;
    NoteChange();
    return std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
}

std::vector<std::unique_ptr<GameObject>>& Scene::SiblingsOf(GameObject* parent) {
    return parent ? parent->_children : _roots;
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    std::unique_ptr<GameObject> object = NewObject(std::move(name));
    GameObject* raw = object.get();
    raw->LinkParent(parent);
    // The new object takes over both flags, so one made under an inactive or doomed parent is
    // skipped by lookups just as its parent is.
    if (parent) {
        raw->_activeInHierarchy = parent->_activeInHierarchy;
        raw->_pendingDestroy = parent->_pendingDestroy;
    }
    SiblingsOf(parent).push_back(std::move(object));
    return raw;
}

void Scene::BeginBuild() { ++_buildDepth; }

void Scene::EndBuild() {
    // An Instantiate inside a Build takes the depth from 1 to 2 and back to 1, which flushes
    // nothing; only the outer end reaches 0.
    if (--_buildDepth == 0) _engine->FlushPendingWakes();
}

void Scene::Build(const std::function<void()>& fn) {
    BeginBuild();
    if (fn) fn();
    EndBuild();
}

GameObject* Scene::BuildPrefab(const Prefab& prefab, GameObject* parent) {
    GameObject* object = CreateObject(prefab.name, parent);
    if (prefab.build) prefab.build(*object);
    return object;
}

GameObject* Scene::Instantiate(const Prefab& prefab, Vector3 worldPosition, GameObject* parent) {
    return Instantiate(prefab, worldPosition, 0.0f, parent);
}

GameObject* Scene::Instantiate(const Prefab& prefab, Vector3 worldPosition, float worldRotationDegrees,
                               GameObject* parent) {
    BeginBuild();
    GameObject* object = BuildPrefab(prefab, parent);
    // Placing the root after its builder overrides any pose the builder gave it, and doing so
    // before EndBuild lets components wake with the final pose.
    object->transform().SetRotation(worldRotationDegrees);
    object->transform().SetPosition(worldPosition);
    EndBuild();
    return object;
}

GameObject* Scene::Instantiate(const Prefab& prefab, GameObject* parent) {
    BeginBuild();
    GameObject* object = BuildPrefab(prefab, parent);
    EndBuild();
    return object;
}

GameObject* Scene::Find(std::string_view name) const {
    GameObject* found = nullptr;
    ForEachActive([&](GameObject& object) {
        if (object.name != name) return true;
        found = &object;
        // False ends the walk, so among equal names the first in pre-order wins, a parent before
        // its children.
        return false;
    });
    return found;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    ForEachActive([&](GameObject& object) {
        if (object.tag != tag) return true;
        found = &object;
        return false;
    });
    return found;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    ForEachActive([&](GameObject& object) {
        if (object.tag == tag) found.push_back(&object);
        return true;
    });
    return found;
}

void Scene::VisitActiveComponents(const std::function<bool(Component&)>& visit) const {
    ForEachActive([&](GameObject& object) {
        for (int i = 0; i < object.componentCount(); ++i) {
            Component* component = object.GetComponentAt(i);
            if (component->_dead || component->_pendingDestroy) continue;
            if (!visit(*component)) return false;
        }
        return true;
    });
}

void Scene::Destroy(Object* object) {
    if (object) _engine->ScheduleDestroy(*object);
}

void Scene::Destroy(Object* object, float seconds) {
    if (object) _engine->ScheduleDestroy(*object, seconds);
}

GameObject* Scene::GetRoot(int index) const {
    if (index < 0 || index >= rootCount()) return nullptr;
    return _roots[static_cast<std::size_t>(index)].get();
}

void Scene::ForEachObject(const std::function<void(GameObject&)>& visit) const {
    std::function<void(GameObject&)> walk = [&](GameObject& object) {
        visit(object);
        for (int i = 0; i < object.childCount(); ++i) walk(*object._children[static_cast<std::size_t>(i)]);
    };
    for (std::size_t i = 0; i < _roots.size(); ++i) walk(*_roots[i]);
}

bool Scene::ForEachActive(const std::function<bool(GameObject&)>& visit) const {
    std::function<bool(GameObject&)> walk = [&](GameObject& object) {
        // True here means "carry on": the object's whole subtree is skipped, but its siblings are
        // still visited. False is kept for a visit that wants the entire walk to end.
        if (!object._activeInHierarchy || object._pendingDestroy) return true;
        if (!visit(object)) return false;
        for (std::size_t i = 0; i < object._children.size(); ++i) {
            if (!walk(*object._children[i])) return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < _roots.size(); ++i) {
        if (!walk(*_roots[i])) return false;
    }
    return true;
}

}  // namespace propwash::platform

namespace propwash::platform {

void Scene::Remove(GameObject& object) {
    auto& siblings = SiblingsOf(object._parent);
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&object](const std::unique_ptr<GameObject>& sibling) { return sibling.get() == &object; });
    if (it == siblings.end()) return;
    // The subtree is counted while it still exists, since the objects are freed on return.
    _objectCount -= object.SubtreeSize();
    NoteChange();
    // Ownership moves to a local first, so the list no longer holds the object when its destructor
    // runs at the end of this function. The caller's reference dangles after that.
    std::unique_ptr<GameObject> doomed = std::move(*it);
    siblings.erase(it);
}

}  // namespace propwash::platform
