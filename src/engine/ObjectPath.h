#pragma once

#include <string>
#include <string_view>

namespace propwash::platform {

class GameObject;
class Scene;

// Object paths for the headless driver and its dump: names from the scene root joined by "/", each
// segment followed by [i], its index from 0 among same-named siblings, when there are several
// ("List/Row[3]/Label"). Part of the test interface: stable for a given hierarchy.
class ObjectPath {
public:
    static std::string Of(const GameObject& object);
    // The object at that path (active or not), or null. A segment without [i] means index 0.
    static GameObject* Find(const Scene& scene, std::string_view path);
};

}  // namespace propwash::platform
