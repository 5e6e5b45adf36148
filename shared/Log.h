#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace propwash {

// The one diagnostic log of the game, its engine and the backend (standard error by default): lines
// for developers and operators, never read by the game. Never pass a password, a token, a recovery
// link, a guest identifier or a player's data here: the backend's lines name routes, codes and
// player ids. Lives under shared/ so that the game and the server both reach it.
class Log {
public:
    // Debug lines trace what the game does as it plays (a save sent, a backup due); they are dropped
    // unless the minimum level is lowered to them.
    enum class Level { Debug, Info, Warning, Error };

    static void Debug(std::string_view message);
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(Level level, std::string_view message);

    // Replaces where lines go (default: standard error). An empty function restores the default.
    static void SetSink(std::function<void(Level, std::string_view)> sink);
    // Lines below this level are dropped (default: Info).
    static void SetMinimumLevel(Level level);
    static Level MinimumLevel();

    // "debug", "info", "warning", "error"; empty for any other word.
    static std::optional<Level> ParseLevel(std::string_view name);
    static std::string_view LevelName(Level level);
};

}  // namespace propwash
