/*
 * Sends each log line through Write, which under one mutex hands it to the installed sink or,
 * without one, prints it to standard error. SetSink takes the same mutex, so a sink is not swapped
 * while it is being called.
 */
#include "server/core/ServerLog.h"

#include <cstdio>
#include <mutex>

namespace propwash::server {
namespace {

std::mutex& LogMutex() {
    // A function-local static is built on first use, so logging works even from another file's
    // static initialisers.
    static std::mutex mutex;
    return mutex;
}

std::function<void(ServerLog::Level, std::string_view)>& Sink() {
    static std::function<void(ServerLog::Level, std::string_view)> sink;
    return sink;
}

const char* LevelName(ServerLog::Level level) {
    switch (level) {
        case ServerLog::Level::Info: return "info";
        case ServerLog::Level::Warning: return "warning";
        case ServerLog::Level::Error: return "error";
    }
    return "info";
}

void Write(ServerLog::Level level, std::string_view message) {
    std::lock_guard lock(LogMutex());
    if (Sink()) {
        // The sink runs with the mutex held: lines reach it one at a time, and it must not log or
        // call SetSink itself, since the mutex is not recursive.
        Sink()(level, message);
        return;
    }
    // The length is passed because a string_view need not end in a zero.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

}  // namespace

void ServerLog::Info(std::string_view message) { Write(Level::Info, message); }
void ServerLog::Warning(std::string_view message) { Write(Level::Warning, message); }
void ServerLog::Error(std::string_view message) { Write(Level::Error, message); }

void ServerLog::SetSink(std::function<void(Level, std::string_view)> sink) {
    std::lock_guard lock(LogMutex());
    Sink() = std::move(sink);
}

}  // namespace propwash::server
