/*
 * Creates the selected plane under the player's holder at wake-up, taking the plane id from the
 * flight controller on the same object, which must have loaded it by then.
 */
#include "game/flight/PlayerSpawner.h"

#include <string>

#include "shared/Log.h"
#include "engine/GameObject.h"
#include "game/flight/GameManager.h"

namespace propwash {

void PlayerSpawner::Awake() {
    _gameManager = GetComponent<GameManager>();
    if (!_gameManager || !_links.playerParent) {
        Log::Error("PlayerSpawner: no flight controller or no player holder in the scene");
        return;
    }
    SpawnPlayer(_links.playerTemplates, _gameManager->Model().idPlayerPlane, *_links.playerParent);
}

platform::GameObject* PlayerSpawner::SpawnPlayer(const std::vector<platform::Prefab>& templates, int id,
                                                 platform::GameObject& parent) {
    // The id is used directly as an index, so a negative one or one past the end, such as 5 with
    // five templates, has to stop here.
    if (id < 0 || id >= static_cast<int>(templates.size())) {
        Log::Error("PlayerSpawner: no plane template for plane id " + std::to_string(id));
        return nullptr;
    }
    // Local (0, 0, 0): the plane sits exactly on its holder, at x = -5, where the traffic counts
    // opponents as passed.
    return Instantiate(templates[static_cast<std::size_t>(id)], &parent);
}

}  // namespace propwash
