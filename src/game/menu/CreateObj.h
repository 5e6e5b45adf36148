#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "render/Sprite.h"

namespace propwash {

namespace platform {
class GameObject;
}

// Fills a container with pictures at start: one instance of an image template per picture, in order.
// It fills when its object first wakes (the first time it is shown), so the pictures are there in
// the very frame their panel opens; a layout on the same object added after this component places
// them in that frame too.
class CreateObj : public platform::Component {
public:
    platform::Prefab PP;                   // the image template
    std::vector<platform::SpritePtr> temp;  // the pictures
    platform::Ref<platform::GameObject> parent;

    void Awake() override;
};

}  // namespace propwash
