#pragma once

#include <functional>

namespace propwash::platform {

class Scene;

// Opens scenes by build index through the current Engine. A load takes effect after the current
// frame (several calls in one frame: the last wins); the old scene's objects are destroyed except
// those kept by DontDestroyOnLoad, then the registered builder fills the scene. A builder must not
// create a second copy of an object that already survives.
class SceneManager {
public:
    static void RegisterBuilder(int index, std::function<void(Scene&)> builder);
    static void LoadScene(int index);
    static int GetActiveSceneIndex();
    static bool IsLoadPending();
};

}  // namespace propwash::platform
