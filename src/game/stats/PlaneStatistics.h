#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "render/Sprite.h"

namespace propwash {

namespace platform {
class GameObject;
}

class ContainerLoot;

// The plane tab of the statistics window: one row per plane flown at least once (recorded flights),
// with its totals, averages and bests. Also holds the plane pictures by plane id that every menu
// screen shows. Row layout relied upon: labels 0..10 in child order, image 2 the plane's picture
// (given when the row is first shown).
class PlaneStatistics : public platform::Component {
public:
    // By plane id. With a painter set in the scene an entry stays empty until PlaneImage paints it.
    std::vector<platform::SpritePtr> planesImages;

    // The plane's picture, painted on first use; null for an id outside the catalogue.
    platform::SpritePtr PlaneImage(int id);

    void Awake() override;
    // Rebuilds the rows from the saved plane statistics.
    void ShowStatistics();

    struct Links {
        std::function<platform::SpritePtr(int)> paintPicture;  // by plane id
        platform::Prefab rowTemplate;
        platform::Ref<platform::GameObject> frameParent;  // the rows' container
        int planesNumber = 0;                             // planes in the catalogue, by id from 0
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    void FillRow(platform::GameObject& row, int id);

    Links _links;
    platform::Ref<ContainerLoot> _containerLoot;
};

}  // namespace propwash
