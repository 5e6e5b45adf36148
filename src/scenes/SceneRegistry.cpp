#include "scenes/SceneRegistry.h"

#include "scenes/FlightSceneBuilder.h"
#include "scenes/MenuSceneBuilder.h"
#include "scenes/StartSceneBuilder.h"

namespace propwash {

void RegisterAllScenes(const GameContent& content) {
    RegisterStartScene(content);   // scene 0: the login screen
    RegisterMenuScene(content);    // scene 1
    RegisterFlightScene(content);  // scene 2, and the flight's autopilot
}

}  // namespace propwash
