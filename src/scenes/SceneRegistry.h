#pragma once

namespace propwash {

// Registers the builder of every scene the game has with the current engine; main calls it once at
// start-up, after the engine exists. A new scene adds its registration here, nowhere else.
void RegisterAllScenes();

}  // namespace propwash
