#include "scenes/StartSceneBuilder.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/art/Palette.h"
#include "game/flight/Loading.h"

namespace propwash {

void StartSceneBuilder::Build(platform::Scene& scene) {
    scene.CreateObject("Main Camera")->AddComponent<platform::Camera>()->backgroundColor = art::Palette::kStartSky;
    scene.CreateObject("Loading")->AddComponent<Loading>();
}

void RegisterStartScene() {
    platform::SceneManager::RegisterBuilder(StartSceneBuilder::kSceneIndex, &StartSceneBuilder::Build);
}

}  // namespace propwash
