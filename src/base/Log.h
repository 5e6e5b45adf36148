#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace propwash::platform {

// The diagnostic log: lines for developers and operators, never read by the game.
// Never pass a password, a session token or another secret here.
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

}  // namespace propwash::platform
