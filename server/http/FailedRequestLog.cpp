/*
 * Limits log lines with one counting window per address, kept in a map under a single mutex. Note
 * writes or counts a line and restarts a window whose second is over. A count left in a window is
 * reported by whichever comes first: the address's next Note, the writer thread, the sweep of old
 * windows or the destructor. The count of windows with suppressed lines must change together with
 * those windows, because the writer sleeps for as long as it is zero.
 */
#include "server/http/FailedRequestLog.h"

#include <vector>

#include "server/core/LogText.h"
#include "shared/Log.h"

namespace propwash::server {
namespace {

constexpr std::size_t kMaxTrackedAddresses = 10000;
// How often the writer looks at the clock while a second is running (its clock may be a test's).
constexpr std::chrono::milliseconds kWriterTick{50};

std::string Summary(const std::string& address, std::size_t suppressed) {
    return std::to_string(suppressed) + " more failed requests from " + LogText::Printable(address) +
           " in one second were not logged";
}

}  // namespace

FailedRequestLog::FailedRequestLog(std::function<Clock::time_point()> now)
        : _now(std::move(now)), _writer([this] { WriteSummariesWhenTheirSecondEnds(); }) {}

FailedRequestLog::~FailedRequestLog() {
    {
        // Set under the mutex so the writer cannot miss it between testing its condition and going
        // to sleep. The join comes before the last summaries, so the writer no longer touches the
        // windows.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _summaryPending.notify_all();
    _writer.join();
    WriteAllSummaries();
}

void FailedRequestLog::Note(const std::string& address, std::string_view line) {
    const Clock::time_point now = _now();
    std::string summary;
    bool write = false;
    bool firstSuppressed = false;
    {
        std::lock_guard lock(_mutex);
        // Only windows whose second is over are dropped, so the map can still grow past this limit
        // while more addresses than that are active within one second.
        if (_windows.size() > kMaxTrackedAddresses) ForgetOldWindows(now);
        Window& window = _windows[address];
        if (now - window.start >= std::chrono::seconds(1)) {
            if (window.suppressed > 0) {
                summary = Summary(address, window.suppressed);
                --_pendingSummaries;
            }
            window = Window{now, 0, 0};
        }
        write = window.lines < kLinesPerSecond;
        if (write) {
            ++window.lines;
        } else {
            // With 13 lines in one second, 10 are written; the 11th finds zero here and wakes the
            // writer, and the summary reports 3.
            firstSuppressed = window.suppressed++ == 0;
            if (firstSuppressed) ++_pendingSummaries;
        }
    }
    if (firstSuppressed) _summaryPending.notify_one();
    if (!summary.empty()) Log::Info(summary);
    if (write) Log::Info(LogText::Printable(line));
}

void FailedRequestLog::WriteEndedSummaries() {
    std::vector<std::string> summaries;
    {
        std::lock_guard lock(_mutex);
        const Clock::time_point now = _now();
        for (auto& [address, window] : _windows) {
            if (window.suppressed == 0 || now - window.start < std::chrono::seconds(1)) continue;
            summaries.push_back(Summary(address, window.suppressed));
            // Zeroing the count keeps the next Note from reporting it again; the window itself
            // stays until Note restarts it or the sweep erases it.
            window.suppressed = 0;
            --_pendingSummaries;
        }
    }
    for (const std::string& summary : summaries) Log::Info(summary);
}

void FailedRequestLog::WriteSummariesWhenTheirSecondEnds() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        if (_pendingSummaries == 0) {
            _summaryPending.wait(lock, [this] { return _stopping || _pendingSummaries > 0; });
            continue;
        }
        _summaryPending.wait_for(lock, kWriterTick, [this] { return _stopping; });
        // WriteEndedSummaries locks the same mutex, which is not recursive, so holding it here
        // would deadlock.
        lock.unlock();
        WriteEndedSummaries();
        lock.lock();
    }
}

void FailedRequestLog::WriteAllSummaries() {
    std::lock_guard lock(_mutex);
    for (auto& [address, window] : _windows) {
        if (window.suppressed > 0) Log::Info(Summary(address, window.suppressed));
        window.suppressed = 0;
    }
    _pendingSummaries = 0;
}

// The caller must hold the mutex.
void FailedRequestLog::ForgetOldWindows(Clock::time_point now) {
    for (auto it = _windows.begin(); it != _windows.end();) {
        if (now - it->second.start >= std::chrono::seconds(1)) {
            if (it->second.suppressed > 0) {
                Log::Info(Summary(it->first, it->second.suppressed));
                --_pendingSummaries;
            }
            it = _windows.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace propwash::server
