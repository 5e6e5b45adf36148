#include "base/Clock.h"

#include <cmath>
#include <mutex>

namespace propwash::platform {
namespace {

using SystemClock = std::chrono::system_clock;

struct ClockState {
    std::mutex mutex;
    bool isSet = false;
    SystemClock::time_point base{};  // the set instant; unused while following the system clock
    // Accumulated Advance calls in seconds, kept apart from the base so that thousands of 1/60 s frames
    // do not each round to the clock's tick.
    double offsetSeconds = 0.0;
};

ClockState& State() {
    static ClockState state;
    return state;
}

}  // namespace

SystemClock::time_point Clock::NowInstant() {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    const SystemClock::time_point base = state.isSet ? state.base : SystemClock::now();
    // Rounded, not truncated: ten advances of 0.1 s sum to 0.999... and must read as one second.
    const auto offset = std::chrono::round<SystemClock::duration>(std::chrono::duration<double>(state.offsetSeconds));
    return base + offset;
}

DateTime Clock::Now() { return DateTime::FromSystemTime(NowInstant(), DateTimeKind::Local); }

DateTime Clock::UtcNow() { return DateTime::FromSystemTime(NowInstant(), DateTimeKind::Utc); }

void Clock::Set(const DateTime& now) {
    const SystemClock::time_point instant = now.ToSystemTime();
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.isSet = true;
    state.base = instant;
    state.offsetSeconds = 0.0;
}

void Clock::Advance(double seconds) {
    if (!std::isfinite(seconds)) return;
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.offsetSeconds += seconds;
}

void Clock::UseSystemTime() {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.isSet = false;
    state.offsetSeconds = 0.0;
}

bool Clock::IsSet() {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    return state.isSet;
}

}  // namespace propwash::platform
