#pragma once

namespace propwash {

// The game's scenes by the index the engine loads them with.
enum class SceneId : int { Login = 0, Menu = 1, Flight = 2 };
inline constexpr int kSceneCount = 3;

constexpr int SceneIndex(SceneId id) { return static_cast<int>(id); }

}  // namespace propwash
