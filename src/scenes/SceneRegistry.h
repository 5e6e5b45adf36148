#pragma once

namespace propwash {

// Registers the builder of every scene the game has with the current engine; main calls it once at
// start-up, after the engine exists. A new scene adds its registration here, nowhere else.
struct GameContent;

// The builders keep a reference to content: it must outlive the engine.
void RegisterAllScenes(const GameContent& content);

}  // namespace propwash
