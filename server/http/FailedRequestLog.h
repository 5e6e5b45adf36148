#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace propwash::server {

// Log lines for refused or failed requests: at most a few a second per client address, then one
// line saying how many more there were, so a flood cannot fill the disk or hide other lines.
// Everything from the client is escaped (LogText::Printable). Thread-safe.
class FailedRequestLog {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kLinesPerSecond = 10;

    void Note(const std::string& address, std::string_view line);

private:
    struct Window {
        Clock::time_point start;
        std::size_t lines = 0;
        std::size_t suppressed = 0;
    };
    void ForgetOldWindows(Clock::time_point now);

    std::mutex _mutex;
    std::unordered_map<std::string, Window> _windows;
};

}  // namespace propwash::server
