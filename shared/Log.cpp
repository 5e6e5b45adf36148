/*
 * Sends each line through one mutex to either the installed sink or standard error. The mutex,
 * sink and minimum level are function-local statics, so they exist at first use even when another
 * static's constructor logs.
 */
#include "shared/Log.h"

#include <cstdio>
#include <mutex>

namespace propwash {
namespace {

std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<void(Log::Level, std::string_view)>& Sink() {
    static std::function<void(Log::Level, std::string_view)> sink;
    return sink;
}
Log::Level& MinimumLevel() {
    static Log::Level level = Log::Level::Info;
    return level;
}
const char* LevelName(Log::Level level) {
    switch (level) {
        case Log::Level::Info: return "info";
        case Log::Level::Warning: return "warning";
        case Log::Level::Error: return "error";
    }
    return "info";
}

}  // namespace

void Log::Info(std::string_view message) { Write(Level::Info, message); }
void Log::Warning(std::string_view message) { Write(Level::Warning, message); }
void Log::Error(std::string_view message) { Write(Level::Error, message); }

// The lock is held while the sink runs, so lines never interleave, but a sink that logs itself
// would deadlock.
void Log::Write(Level level, std::string_view message) {
    std::lock_guard lock(LogMutex());
    // Relies on the enumerators being declared in rising severity.
    if (level < MinimumLevel()) return;
    if (Sink()) {
        Sink()(level, message);
        return;
    }
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

void Log::SetSink(std::function<void(Level, std::string_view)> sink) {
    std::lock_guard lock(LogMutex());
    Sink() = std::move(sink);
}

void Log::SetMinimumLevel(Level level) {
    std::lock_guard lock(LogMutex());
    MinimumLevel() = level;
}

}  // namespace propwash
