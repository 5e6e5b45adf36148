#pragma once

#include <functional>
#include <string_view>

namespace propwash::server {

// The backend's operator log (standard error by default). Never pass a password, a token, a
// recovery link, a guest identifier or a player's data here: lines name routes, codes and player ids.
class ServerLog {
public:
    enum class Level { Info, Warning, Error };

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    // Replaces where lines go; an empty function restores standard error.
    static void SetSink(std::function<void(Level, std::string_view)> sink);
};

}  // namespace propwash::server
