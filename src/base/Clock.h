#pragma once

#include <chrono>

#include "base/DateTime.h"

namespace propwash::platform {

// The device clock the game reads "now" from. It follows the system clock until it is set; a set clock
// stands still and moves only by Advance (the headless driver advances it with every frame's unscaled
// time, and with "clock +S"). The embedded backend reads the same clock from its worker thread, so
// every call is thread-safe. Session expiry and rate windows must use real time, not this clock.
class Clock {
public:
    // The device's local date-time.
    static DateTime Now();
    // The same instant in universal time.
    static DateTime UtcNow();
    static std::chrono::system_clock::time_point NowInstant();

    // Fixes the clock at that date-time (a local value is read in the device's time zone, a universal
    // one as it is); it then moves only by Advance.
    static void Set(const DateTime& now);
    // Moves the clock by that many seconds (negative moves it back); works on a set clock and, as an
    // offset, on the system clock.
    static void Advance(double seconds);
    // Back to the system clock with no offset.
    static void UseSystemTime();
    static bool IsSet();
};

}  // namespace propwash::platform
