/*
 * Gives each object its identity and life token, and routes the static helpers to the current
 * Engine or its scene. Except where a null object returns early, Destroy and Instantiate need a
 * current Engine.
 */
#include "engine/Object.h"

#include "shared/Log.h"
#include "engine/Engine.h"

namespace propwash::platform {
namespace {

// Counting starts at 1, so 0 is never handed out as an ID.
std::uint64_t NextInstanceId() {
    static std::uint64_t next = 1;
    return next++;
}

}  // namespace

// The char's value is never read; the allocation exists only so weak pointers can watch it expire.
Object::Object() : _instanceId(NextInstanceId()), _lifeToken(std::make_shared<char>(0)) {}

Object::~Object() = default;

void Object::Destroy(Object* object) {
    if (!object) return;
    Engine::Current().ScheduleDestroy(*object);
}

void Object::Destroy(Object* object, float seconds) {
    if (!object) return;
    Engine::Current().ScheduleDestroy(*object, seconds);
}

GameObject* Object::Instantiate(const Prefab& prefab, Vector3 worldPosition, GameObject* parent) {
    return Engine::Current().scene().Instantiate(prefab, worldPosition, parent);
}

GameObject* Object::Instantiate(const Prefab& prefab, Vector3 worldPosition, float worldRotationDegrees,
                                GameObject* parent) {
    return Engine::Current().scene().Instantiate(prefab, worldPosition, worldRotationDegrees, parent);
}

GameObject* Object::Instantiate(const Prefab& prefab, GameObject* parent) {
    return Engine::Current().scene().Instantiate(prefab, parent);
}

void Object::DontDestroyOnLoad(GameObject* object) {
    if (!object) {
        Log::Warning("DontDestroyOnLoad: no object");
        return;
    }
    // The flag goes on the root because IsDontDestroyOnLoad reads it there, whichever descendant
    // was passed in.
    object->root()->_dontDestroyOnLoad = true;
}

}  // namespace propwash::platform
