/*
 * Sends log messages at or above a minimum level to an installed sink, or to stderr when there is
 * none. The level helpers all go through Write, which holds one mutex while it reads the shared
 * sink and minimum and delivers the message, so messages come out one at a time.
 */
#include "shared/Log.h"

#include <cstdio>
#include <mutex>

namespace propwash {
namespace {

// Function-local statics are built on first use, so logging also works during another file's
// static initialization.
std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<void(Log::Level, std::string_view)>& Sink() {
    static std::function<void(Log::Level, std::string_view)> sink;
    return sink;
}
Log::Level& Minimum() {
    static Log::Level level = Log::Level::Info;
    return level;
}

constexpr Log::Level kLevels[] = {Log::Level::Debug, Log::Level::Info, Log::Level::Warning, Log::Level::Error};

}  // namespace

void Log::Debug(std::string_view message) { Write(Level::Debug, message); }
void Log::Info(std::string_view message) { Write(Level::Info, message); }
void Log::Warning(std::string_view message) { Write(Level::Warning, message); }
void Log::Error(std::string_view message) { Write(Level::Error, message); }

void Log::Write(Level level, std::string_view message) {
    // Still held while the sink runs: a sink must not call a Log function that takes this mutex,
    // or it deadlocks.
    std::lock_guard lock(LogMutex());
    if (level < Minimum()) return;
    if (Sink()) {
        Sink()(level, message);
        return;
    }
    // The message may lack a terminating null, so its length is passed; LevelName returns views of
    // literals, which end in one.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level).data(), static_cast<int>(message.size()), message.data());
}

void Log::SetSink(std::function<void(Level, std::string_view)> sink) {
    std::lock_guard lock(LogMutex());
    Sink() = std::move(sink);
}

void Log::SetMinimumLevel(Level level) {
    std::lock_guard lock(LogMutex());
    Minimum() = level;
}

Log::Level Log::MinimumLevel() {
    std::lock_guard lock(LogMutex());
    return Minimum();
}

// Matches exactly, case included: "warning" parses, "Warning" and "warn" give nullopt.
std::optional<Log::Level> Log::ParseLevel(std::string_view name) {
    for (Level level : kLevels) {
        if (LevelName(level) == name) return level;
    }
    return std::nullopt;
}

std::string_view Log::LevelName(Level level) {
    switch (level) {
        case Level::Debug: return "debug";
        case Level::Info: return "info";
        case Level::Warning: return "warning";
        case Level::Error: return "error";
    }
    return "info";
}

}  // namespace propwash
