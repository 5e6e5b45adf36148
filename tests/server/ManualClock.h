/*
 * Keeps one time point behind a mutex, so a test can move time while server threads read it.
 */
#pragma once

#include <chrono>
#include <functional>
#include <mutex>

namespace propwash::server::testing {

// A clock that moves only when a test says so. Thread-safe.
class ManualClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    explicit ManualClock(TimePoint start) : _now(start) {}

    TimePoint Now() const {
        std::lock_guard lock(_mutex);
        return _now;
    }
    void Advance(std::chrono::system_clock::duration step) {
        std::lock_guard lock(_mutex);
        _now += step;
    }
    // The function holds a pointer to this clock and reads it at each call, so later steps show
    // through it and the clock must outlive it.
    std::function<TimePoint()> AsFunction() {
        return [this] { return Now(); };
    }

private:
    mutable std::mutex _mutex;
    TimePoint _now;
};

}  // namespace propwash::server::testing
