#pragma once

#include <functional>
#include <string>
#include <utility>

namespace propwash::platform {

class GameObject;

// An object template: a name and a builder that fills a fresh object (its layout, children and
// components). Instantiating runs the builder on a new object; nothing is cloned.
// The builder must not call gameObject()-dependent code in component constructors: components wake
// only after the whole template is built.
struct Prefab {
    std::string name;
    std::function<void(GameObject& root)> build;

    Prefab() = default;
    Prefab(std::string prefabName, std::function<void(GameObject& root)> builder)
        : name(std::move(prefabName)), build(std::move(builder)) {}

    bool IsEmpty() const { return name.empty() && !build; }
};

}  // namespace propwash::platform
