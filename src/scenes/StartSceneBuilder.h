#pragma once

#include "game/rules/SceneId.h"

namespace propwash {

namespace platform {
class Scene;
}

// Builds the start scene (scene 0). Until the login screen exists it is only the start-up step that
// opens the menu at once, offline: one object carrying `Loading`.
class StartSceneBuilder {
public:
    static constexpr int kSceneIndex = SceneIndex(SceneId::Login);

    static void Build(platform::Scene& scene);
};

// Registers the start scene's builder with the current engine.
void RegisterStartScene();

}  // namespace propwash
