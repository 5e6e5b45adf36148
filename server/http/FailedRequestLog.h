#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace propwash::server {

// Log lines for refused or failed requests: at most a few a second per client address, then one
// line saying how many more there were, so a flood cannot fill the disk or hide other lines. That
// line is written when the address's second ends (by a thread of its own, whether or not the
// address sends more) and, for a second still running, when the log is destroyed at shutdown.
// Everything from the client is escaped (LogText::Printable). Thread-safe.
class FailedRequestLog {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kLinesPerSecond = 10;

    explicit FailedRequestLog(std::function<Clock::time_point()> now = [] { return Clock::now(); });
    ~FailedRequestLog();
    FailedRequestLog(const FailedRequestLog&) = delete;
    FailedRequestLog& operator=(const FailedRequestLog&) = delete;

    void Note(const std::string& address, std::string_view line);
    // Writes the "more ... not logged" line of every second that has ended (the thread calls it).
    void WriteEndedSummaries();

private:
    struct Window {
        Clock::time_point start;
        std::size_t lines = 0;
        std::size_t suppressed = 0;
    };
    void ForgetOldWindows(Clock::time_point now);
    void WriteSummariesWhenTheirSecondEnds();
    void WriteAllSummaries();

    std::function<Clock::time_point()> _now;
    std::mutex _mutex;
    std::unordered_map<std::string, Window> _windows;
    std::size_t _pendingSummaries = 0;  // windows with suppressed lines
    bool _stopping = false;
    std::condition_variable _summaryPending;
    std::thread _writer;  // last: started once the rest stands
};

}  // namespace propwash::server
