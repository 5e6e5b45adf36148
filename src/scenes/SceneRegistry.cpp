#include "scenes/SceneRegistry.h"

#include "scenes/FlightSceneBuilder.h"

namespace propwash {

void RegisterAllScenes() {
    RegisterFlightScene();  // scene 2, and the flight's autopilot
}

}  // namespace propwash
