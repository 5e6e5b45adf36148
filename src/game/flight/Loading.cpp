#include "game/flight/Loading.h"

#include "engine/SceneManager.h"

namespace propwash {

void Loading::Start() { platform::SceneManager::LoadScene(1); }

}  // namespace propwash
