#include "scenes/StartSceneBuilder.h"

#include "flight/Loading.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"

namespace propwash {

void StartSceneBuilder::Build(platform::Scene& scene) {
    scene.CreateObject("Main Camera")->AddComponent<platform::Camera>()->backgroundColor = {0.05f, 0.08f, 0.16f, 1.0f};
    scene.CreateObject("Loading")->AddComponent<Loading>();
}

void RegisterStartScene() {
    platform::SceneManager::RegisterBuilder(StartSceneBuilder::kSceneIndex, &StartSceneBuilder::Build);
}

}  // namespace propwash
