/*
 * Keeps one entry for each call in flight, and whoever removes the entry decides the outcome:
 * Answer takes it for the reply, ExpireOverdue for the timeout. Both remove it under the same
 * mutex, so a call cannot be both answered and overdue.
 */
#include "online/CallDeadlines.h"

#include <utility>
#include <vector>

namespace propwash::platform {

CallDeadlines::CallDeadlines(std::chrono::milliseconds limit, Now now) : _limit(limit), _now(std::move(now)) {}

std::uint64_t CallDeadlines::Start(std::shared_ptr<RequestCancel> cancel, std::function<void()> onOverdue) {
    const TimePoint deadline = _now() + _limit;
    std::lock_guard lock(_mutex);
    const std::uint64_t call = _nextCall++;
    _watched.emplace(call, Watched{deadline, std::move(cancel), std::move(onOverdue)});
    return call;
}

bool CallDeadlines::Answer(std::uint64_t call) {
    std::lock_guard lock(_mutex);
    // The erase finds nothing when ExpireOverdue already took the call or an earlier answer did.
    return _watched.erase(call) == 1;
}

int CallDeadlines::ExpireOverdue() {
    const TimePoint now = _now();
    std::vector<Watched> overdue;
    {
        std::lock_guard lock(_mutex);
        // A call is overdue once its whole allowance has passed: at the deadline itself, not before.
        while (!_watched.empty() && _watched.begin()->second.deadline <= now) {
            overdue.push_back(std::move(_watched.begin()->second));
            _watched.erase(_watched.begin());
        }
    }
    // The mutex is released by now, so a canceller or handler may call Start or Answer here
    // without deadlocking.
    for (Watched& call : overdue) {
        if (call.cancel) call.cancel->Cancel();
        if (call.onOverdue) call.onOverdue();
    }
    return static_cast<int>(overdue.size());
}

std::optional<CallDeadlines::TimePoint> CallDeadlines::NextDeadline() const {
    std::lock_guard lock(_mutex);
    if (_watched.empty()) return std::nullopt;
    return _watched.begin()->second.deadline;
}

std::size_t CallDeadlines::Pending() const {
    std::lock_guard lock(_mutex);
    return _watched.size();
}

}  // namespace propwash::platform
