#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace propwash {

// The one diagnostic log of the game, its engine and the backend (standard error by default): lines
// for developers and operators, never read by the game. Never pass a password, a token, a recovery
// link, a guest identifier or a player's data here: the backend's lines name routes, codes and
// player ids. Lives under shared/ so that the game and the server both reach it.
class Log {
public:
    enum class Level { Info, Warning, Error };

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(Level level, std::string_view message);

    // Replaces where lines go (default: standard error). An empty function restores the default.
    static void SetSink(std::function<void(Level, std::string_view)> sink);
    // Lines below this level are dropped (the headless driver keeps stdout for its JSON).
    static void SetMinimumLevel(Level level);
};

}  // namespace propwash
