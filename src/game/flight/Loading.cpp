/*
 * Requests the menu scene from Start and keeps no state.
 */
#include "game/flight/Loading.h"

#include "engine/SceneManager.h"
#include "game/rules/SceneId.h"

namespace propwash {

void Loading::Start() { platform::SceneManager::LoadScene(SceneIndex(SceneId::Menu)); }

}  // namespace propwash
