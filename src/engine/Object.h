#pragma once

#include <cstdint>
#include <memory>

#include "base/Vector.h"
#include "engine/Prefab.h"

namespace propwash::platform {

class GameObject;

// The common base of game objects and components: an identity, a life token that handles (Ref)
// watch, and the engine-wide helpers a component calls unqualified (Destroy, Instantiate, ...).
// Objects are created only through a Scene (CreateObject, Instantiate) or GameObject::AddComponent.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the life of the process; never reused.
    std::uint64_t GetInstanceID() const { return _instanceId; }
    // Expires the moment the object is really destroyed (end of frame), never earlier.
    std::weak_ptr<const void> LifeToken() const { return _lifeToken; }

    // Schedules the object (a GameObject with its children, or one component) to be removed at the
    // end of the frame. Null is ignored; a second call changes nothing.
    static void Destroy(Object* object);
    static void Destroy(Object& object) { Destroy(&object); }
    // Removes it after that much game time (it stands still while the time scale is 0).
    static void Destroy(Object* object, float seconds);

    // Builds the template into a fresh object placed at worldPosition, unrotated, under parent
    // (null: a root). The template's builder runs first, then Awake for the whole new tree.
    static GameObject* Instantiate(const Prefab& prefab, Vector3 worldPosition, GameObject* parent = nullptr);
    static GameObject* Instantiate(const Prefab& prefab, Vector3 worldPosition, float worldRotationDegrees,
                                   GameObject* parent);
    // Builds the template under parent keeping the template's own local layout.
    static GameObject* Instantiate(const Prefab& prefab, GameObject* parent);

    // Keeps the object's root (and everything under it) alive across scene loads.
    static void DontDestroyOnLoad(GameObject* object);

protected:
    // Engine only: the moment of real destruction.
    void ExpireLifeToken() { _lifeToken.reset(); }

private:
    friend class Scene;
    std::uint64_t _instanceId;
    std::shared_ptr<const void> _lifeToken;
};

}  // namespace propwash::platform
