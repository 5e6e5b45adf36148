/*
 * On start, requests the scene with build index 1.
 */
#include "flight/Loading.h"

#include "platform/SceneManager.h"

namespace propwash {

void Loading::Start() { platform::SceneManager::LoadScene(1); }

}  // namespace propwash
