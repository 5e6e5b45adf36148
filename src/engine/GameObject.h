#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace propwash::platform {

class Scene;

// A thing in a scene: a name, a tag, an active flag, a transform, ordered children and owned
// components. Created only by Scene::CreateObject / Instantiate; removed by Destroy (end of frame).
// SetActive takes effect at once.
class GameObject : public Object {
public:
    ~GameObject() override;

    std::string name;
    std::string tag;

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    Scene& scene() const { return *_scene; }

    void SetActive(bool active);
    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    bool CompareTag(std::string_view otherTag) const { return tag == otherTag; }

    // Hierarchy. Children keep their order; a root's siblings are the scene's other roots.
    GameObject* parent() const { return _parent; }
    int childCount() const { return static_cast<int>(_children.size()); }
    GameObject* GetChild(int index) const {  // null (with a log line) when out of range
        if (index >= 0 && index < childCount()) return _children[static_cast<std::size_t>(index)].get();
        return ChildOutOfRange(index);
    }
    GameObject* FindChild(std::string_view childName) const;  // first direct child of that name
    GameObject* root();
    // Re-parents (null: becomes a root). worldPositionStays keeps the world position, rotation and
    // scale; false keeps the local values. Parenting under one's own descendant is refused.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const GameObject& ancestor) const;  // true for itself too

    // Adds a component built from args. Inside a scene or template build it wakes after the build;
    // otherwise (and if the object is active) Awake and OnEnable run before this returns.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        component->_hooks = Component::HooksDeclaredBy<T>();
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    // The first component of type T on this object, or null.
    template <class T> T* GetComponent() const {
        for (const auto& component : _components) {
            if (component->_dead) continue;
            if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        CollectOwn(found);
        return found;
    }
    // This object first, then each parent up to the root (inactive ones included).
    template <class T> T* GetComponentInParent() const {
        for (const GameObject* object = this; object; object = object->_parent) {
            if (T* found = object->GetComponent<T>()) return found;
        }
        return nullptr;
    }
    // Depth-first pre-order, this object first, hidden children counted too: "image 2" of a
    // screen is a stable index that hiding a child never shifts.
    template <class T> T* GetComponentInChildren() const {
        if (T* own = GetComponent<T>()) return own;
        for (const auto& child : _children) {
            if (T* found = child->GetComponentInChildren<T>()) return found;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren() const {
        std::vector<T*> found;
        CollectInChildren(found);
        return found;
    }

    int componentCount() const { return static_cast<int>(_components.size()); }
    Component* GetComponentAt(int index) const;

    bool IsPendingDestroy() const { return _pendingDestroy; }
    bool IsDontDestroyOnLoad() const;

    // The first active object with that name / tag in the current scene (hierarchy order), skipping
    // objects scheduled for destruction; null when there is none.
    static GameObject* Find(std::string_view objectName);
    static GameObject* FindWithTag(std::string_view objectTag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view objectTag);

private:
    friend class Scene;
    friend class Engine;
    friend class Component;
    friend class Transform;
    friend class Object;

    GameObject(Scene& scene, std::string objectName);

    GameObject* ChildOutOfRange(int index) const;  // logs; null
    void LinkParent(GameObject* parent);            // the parent pointer and the transform's
    void Attach(std::unique_ptr<Component> component);
    void RemoveComponent(Component& component);  // frees it
    void MarkPendingDestroy();  // this object and its components
    void MarkDead();            // this object and its components: handles read gone from now on
    template <class F> void ForEachInSubtree(F&& visit) {
        visit(*this);
        for (std::size_t i = 0; i < _children.size(); ++i) _children[i]->ForEachInSubtree(visit);
    }
    int SubtreeSize() const;
    void RefreshActiveInHierarchy(bool parentActive);

    template <class T> void CollectOwn(std::vector<T*>& found) const {
        for (const auto& component : _components) {
            if (component->_dead) continue;
            if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
        }
    }
    template <class T> void CollectInChildren(std::vector<T*>& found) const {
        CollectOwn(found);
        for (const auto& child : _children) child->CollectInChildren(found);
    }

    Scene* _scene;
    Transform _transform;
    GameObject* _parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _pendingDestroy = false;
    bool _dontDestroyOnLoad = false;
};

inline Transform& Component::transform() const { return _gameObject->transform(); }
inline const std::string& Component::name() const { return _gameObject->name; }
inline bool Component::isActiveAndEnabled() const {
    return _enabled && !_pendingDestroy && _gameObject->activeInHierarchy();
}

template <class T> T* Component::GetComponent() const { return _gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInParent() const { return _gameObject->GetComponentInParent<T>(); }
template <class T> T* Component::GetComponentInChildren() const { return _gameObject->GetComponentInChildren<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren() const {
    return _gameObject->GetComponentsInChildren<T>();
}

}  // namespace propwash::platform
