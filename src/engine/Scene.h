#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Vector.h"
#include "engine/GameObject.h"
#include "engine/Prefab.h"

namespace propwash::platform {

class Engine;

// The objects of the open scene, as a hierarchy of roots. Everything created while a build runs
// (a scene builder, a template's builder, or Build(fn)) wakes only when the outermost build ends,
// in the order the components were added; objects created outside a build wake at once.
// Changes made while the engine walks its lists are queued: destroyed objects leave at the end of
// the frame and new components start on the next frame.
class Scene {
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene& Current();

    Engine& engine() const { return *_engine; }
    int index() const { return _index; }  // build index of the scene being shown; -1 before any

    // A new empty object (active, at the parent's origin), last among its siblings.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Templates: see Object::Instantiate. The new root is named after the template.
    GameObject* Instantiate(const Prefab& prefab, Vector3 worldPosition, GameObject* parent = nullptr);
    GameObject* Instantiate(const Prefab& prefab, Vector3 worldPosition, float worldRotationDegrees,
                            GameObject* parent);
    GameObject* Instantiate(const Prefab& prefab, GameObject* parent);
    // Runs fn as one build: everything it creates wakes together once it returns.
    void Build(const std::function<void()>& fn);
    bool building() const { return _buildDepth > 0; }

    // Lookups over active objects not scheduled for destruction, hierarchy order.
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T> T* FindObjectOfType() const {
        T* found = nullptr;
        VisitActiveComponents([&found](Component& component) {
            found = dynamic_cast<T*>(&component);
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> found;
        VisitActiveComponents([&found](Component& component) {
            if (T* typed = dynamic_cast<T*>(&component)) found.push_back(typed);
            return true;
        });
        return found;
    }

    // Removal at the end of this frame / after that much game time. Null is ignored.
    void Destroy(Object* object);
    void Destroy(Object* object, float seconds);

    int rootCount() const { return static_cast<int>(_roots.size()); }
    GameObject* GetRoot(int index) const;
    // Every object, active or not, scheduled for destruction or not, depth-first pre-order.
    void ForEachObject(const std::function<void(GameObject&)>& visit) const;
    int objectCount() const { return _objectCount; }
    // Moves on whenever the hierarchy changes: an object is made, scheduled for destruction or
    // freed, shown or hidden, moved to another parent or place among its siblings, or a component
    // is added, removed or switched on or off. Code that derives state from the hierarchy can redo
    // it only when this has moved.
    std::uint64_t changeCount() const { return _changeCount; }

    // Calls visit for each component on every active object, hierarchy order, until it returns false.
    void VisitActiveComponents(const std::function<bool(Component&)>& visit) const;

private:
    friend class Engine;
    friend class GameObject;
    friend class Component;

    std::unique_ptr<GameObject> NewObject(std::string name);
    void NoteChange() { ++_changeCount; }
    // Pre-order over active objects not scheduled for destruction; false from visit stops it.
    bool ForEachActive(const std::function<bool(GameObject&)>& visit) const;
    std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject* parent);
    void Remove(GameObject& object);  // frees the object and its subtree
    void BeginBuild();
    void EndBuild();
    GameObject* BuildPrefab(const Prefab& prefab, GameObject* parent);

    Engine* _engine;
    int _index = -1;
    int _buildDepth = 0;
    int _objectCount = 0;
    std::uint64_t _changeCount = 0;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

}  // namespace propwash::platform
