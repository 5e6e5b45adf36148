/*
 * Creates three background tiles side by side around x = 0 and tints them if the game manager
 * reports rain. Without a manager the flight counts as dry, and a tile without a sprite renderer
 * stays untinted.
 */
#include "game/flight/SpawnBackgrounds.h"

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/flight/GameManager.h"
#include "render/SpriteRenderer.h"

namespace propwash {

void SpawnBackgrounds::Start() {
    _gameManager = GetComponent<GameManager>();
    const bool rainy = _gameManager && _gameManager->GetIsRainy();
    for (const float x : {-kTileWidth, 0.0f, kTileWidth}) {
        platform::GameObject* tile = Instantiate(_links.background, platform::Vector3{x, 0.0f, 0.0f});
        if (!rainy) continue;
        if (auto* picture = tile->GetComponent<platform::SpriteRenderer>()) picture->color = art::Palette::kRainyTint;
    }
}

}  // namespace propwash
