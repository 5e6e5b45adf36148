#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "online/RequestCancel.h"

namespace propwash::platform {

// The deadline of every backend call in flight. A call answers in time exactly once, or is overdue:
// then its request is cancelled first and its overdue handler runs; whatever it answers afterwards is
// late and must be dropped. The clock is injected, so tests move time by hand. Thread-safe.
class CallDeadlines {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Now = std::function<TimePoint()>;

    CallDeadlines(std::chrono::milliseconds limit, Now now);

    // Starts the clock of one call; returns its number.
    std::uint64_t Start(std::shared_ptr<RequestCancel> cancel, std::function<void()> onOverdue);
    // True once for a call that answers before it was found overdue (apply the answer); false for a
    // late answer, or a second one.
    bool Answer(std::uint64_t call);
    // Cancels the requests past their deadline, then runs their overdue handlers; returns how many.
    int ExpireOverdue();

    std::optional<TimePoint> NextDeadline() const;
    std::size_t Pending() const;
    std::chrono::milliseconds Limit() const { return _limit; }

private:
    struct Watched {
        TimePoint deadline;
        std::shared_ptr<RequestCancel> cancel;
        std::function<void()> onOverdue;
    };

    const std::chrono::milliseconds _limit;
    const Now _now;
    mutable std::mutex _mutex;
    std::uint64_t _nextCall = 1;
    std::map<std::uint64_t, Watched> _watched;  // numbered in start order: deadlines ascend with them
};

}  // namespace propwash::platform
