#pragma once

#include <utility>

#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"

namespace propwash {

class GameManager;

// Lays out the three scrolling background tiles, 19 units apart, once the weather is known; a rainy
// flight darkens them a little.
class SpawnBackgrounds : public platform::Component {
public:
    static constexpr float kTileWidth = 19.0f;  // engine units

    void Start() override;

    struct Links {
        platform::Prefab background;  // one tile
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    Links _links;
    platform::Ref<GameManager> _gameManager;
};

}  // namespace propwash
