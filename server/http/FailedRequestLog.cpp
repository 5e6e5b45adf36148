/*
 * Limits log lines per address in windows of one second, kept in a map under a mutex. Note counts
 * under the lock and writes its own lines after releasing it. The count of suppressed lines comes
 * out when the address next fails after its window is over, or when ForgetOldWindows drops the
 * window.
 */
#include "server/http/FailedRequestLog.h"

#include "server/core/LogText.h"
#include "shared/Log.h"

namespace propwash::server {
namespace {

constexpr std::size_t kMaxTrackedAddresses = 10000;

std::string Summary(const std::string& address, std::size_t suppressed) {
    return std::to_string(suppressed) + " more failed requests from " + LogText::Printable(address) +
           " in one second were not logged";
}

}  // namespace

void FailedRequestLog::Note(const std::string& address, std::string_view line) {
    const Clock::time_point now = Clock::now();
    std::string summary;
    bool write = false;
    {
        std::lock_guard lock(_mutex);
        // Only finished windows are dropped, so the map can stay above the threshold while many
        // addresses are active.
        if (_windows.size() > kMaxTrackedAddresses) ForgetOldWindows(now);
        Window& window = _windows[address];
        if (now - window.start >= std::chrono::seconds(1)) {
            if (window.suppressed > 0) summary = Summary(address, window.suppressed);
            window = Window{now, 0, 0};
        }
        // Of 13 failures in one window, 10 are written and 3 counted; the next failure after it
        // first reports those 3.
        write = window.lines < kLinesPerSecond;
        if (write) {
            ++window.lines;
        } else {
            ++window.suppressed;
        }
    }
    if (!summary.empty()) Log::Info(summary);
    if (write) Log::Info(LogText::Printable(line));
}

void FailedRequestLog::ForgetOldWindows(Clock::time_point now) {
    for (auto it = _windows.begin(); it != _windows.end();) {
        if (now - it->second.start >= std::chrono::seconds(1)) {
            if (it->second.suppressed > 0) Log::Info(Summary(it->first, it->second.suppressed));
            // erase returns the next entry, so the loop must not advance the iterator as well.
            it = _windows.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace propwash::server
