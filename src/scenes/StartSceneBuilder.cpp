#include "scenes/StartSceneBuilder.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/flight/Loading.h"

namespace propwash {

void StartSceneBuilder::Build(platform::Scene& scene) {
    scene.CreateObject("Main Camera")->AddComponent<platform::Camera>()->backgroundColor = {0.05f, 0.08f, 0.16f, 1.0f};
    scene.CreateObject("Loading")->AddComponent<Loading>();
}

void RegisterStartScene() {
    platform::SceneManager::RegisterBuilder(StartSceneBuilder::kSceneIndex, &StartSceneBuilder::Build);
}

}  // namespace propwash
