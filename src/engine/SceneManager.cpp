/*
 * Thin static access to the current Engine, which keeps the builders and the pending load. Both
 * queries check for an Engine first; registering and loading expect one to exist.
 */
#include "engine/SceneManager.h"

#include "engine/Engine.h"

namespace propwash::platform {

void SceneManager::RegisterBuilder(int index, std::function<void(Scene&)> builder) {
    Engine::Current().RegisterSceneBuilder(index, std::move(builder));
}

void SceneManager::LoadScene(int index) { Engine::Current().RequestSceneLoad(index); }

int SceneManager::GetActiveSceneIndex() { return Engine::HasCurrent() ? Engine::Current().activeSceneIndex() : -1; }

bool SceneManager::IsLoadPending() { return Engine::HasCurrent() && Engine::Current().sceneLoadPending(); }

}  // namespace propwash::platform
