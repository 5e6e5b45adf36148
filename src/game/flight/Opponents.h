#pragma once

#include <utility>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

class GameManager;

// The container every opponent lives under. Each frame it sets the common speed of the opponents:
// the average of the flight speed and 600 km/h, in engine units per second, so that they close in
// faster the faster the player flies.
class Opponents : public platform::Component {
public:
    float speed = 0.0f;  // engine units per second

    void Update() override;

    void BypassPlane();
    // Removes the container with every opponent in it.
    void DestroyOpponents();

    static float SpeedFor(float flightSpeedKmh);

    struct Links {
        platform::Ref<GameManager> gameManager;
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    Links _links;
};

}  // namespace propwash
