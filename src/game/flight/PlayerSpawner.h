#pragma once

#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
}

class GameManager;

// Creates the selected plane under the player's holder when the flight scene is built. It must be
// added after the flight controller on the same object, whose loading gives it the plane id.
class PlayerSpawner : public platform::Component {
public:
    void Awake() override;

    // Instantiates templates[id] as the holder's child at the holder's own place, unrotated. An id
    // without a template is logged and spawns nothing.
    platform::GameObject* SpawnPlayer(const std::vector<platform::Prefab>& templates, int id,
                                      platform::GameObject& parent);

    struct Links {
        platform::Ref<platform::GameObject> playerParent;
        std::vector<platform::Prefab> playerTemplates;  // one per plane id
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    Links _links;
    platform::Ref<GameManager> _gameManager;
};

}  // namespace propwash
