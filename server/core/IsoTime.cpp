/*
 * Converts clock instants to Unix counts and to UTC text; Format goes through the millisecond
 * count, so both text routes share one layout.
 */
#include "server/core/IsoTime.h"

#include <cstdio>

namespace propwash::server {

std::string IsoTime::Format(std::chrono::system_clock::time_point instant) {
    return FromUnixMilliseconds(UnixMilliseconds(instant));
}

std::string IsoTime::FromUnixMilliseconds(std::int64_t milliseconds) {
    using namespace std::chrono;
    sys_time<std::chrono::milliseconds> instant{std::chrono::milliseconds(milliseconds)};
    // Rounding down keeps the time of day non-negative before 1970: -1 ms becomes 1969-12-31 with
    // 23:59:59.999 left over.
    sys_days day = floor<days>(instant);
    year_month_day date{day};
    hh_mm_ss<std::chrono::milliseconds> time{instant - day};
    // A four-digit year needs 24 characters plus the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return std::string(text);
}

std::int64_t IsoTime::UnixMilliseconds(std::chrono::system_clock::time_point instant) {
    using namespace std::chrono;
    // A cast alone would round towards zero; floor turns half a millisecond before the epoch into
    // -1, not 0.
    return duration_cast<milliseconds>(floor<milliseconds>(instant).time_since_epoch()).count();
}

std::int64_t IsoTime::UnixSeconds(std::chrono::system_clock::time_point instant) {
    using namespace std::chrono;
    return duration_cast<seconds>(floor<seconds>(instant).time_since_epoch()).count();
}

}  // namespace propwash::server
