#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace propwash {

// Whether a date-time is read on the device's local clock or in universal time.
enum class DateTimeKind { Local, Utc };

// Days of the week numbered as the game's saved dates count them: Sunday 0 .. Saturday 6.
enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// A calendar date and time of day, to the millisecond, between 01.01.0001 and 31.12.9999, tagged with
// its kind. Arithmetic runs on the calendar fields as they read (a local value does not shift across a
// daylight-saving change); converting between local and universal time is a separate, explicit step.
//
// This is the one place that reads and writes the saved date text "dd.MM.yyyy HH:mm:ss"; text that
// does not parse reads as LongPast(), "01.01.2000 00:00:00", after which every timer has run out.
class DateTime {
public:
    // LongPast(): "01.01.2000 00:00:00", local.
    DateTime();
    // Asserts valid fields; invalid fields in a release build give LongPast().
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
             DateTimeKind kind = DateTimeKind::Local);

    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int millisecond = 0,
                                             DateTimeKind kind = DateTimeKind::Local);
    static DateTime LongPast();
    // The instant read on the local clock (localtime_r) or in universal time.
    static DateTime FromSystemTime(std::chrono::system_clock::time_point instant, DateTimeKind kind);

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    DateTimeKind Kind() const { return _kind; }
    DayOfWeek GetDayOfWeek() const;
    // 1 for the first of January.
    int DayOfYear() const;

    // Midnight at the start of this value's day, same kind.
    DateTime Date() const;
    // Results past either end of the supported range stop at that end.
    DateTime AddMilliseconds(std::int64_t milliseconds) const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddMinutes(double minutes) const;
    DateTime AddHours(double hours) const;
    DateTime AddDays(double days) const;
    // (this - earlier) in seconds, fractions kept; the kinds are not compared.
    double SecondsSince(const DateTime& earlier) const;
    std::int64_t MillisecondsSince(const DateTime& earlier) const;

    // The instant this value names: a local value through mktime (the device's time zone), a universal
    // one directly.
    std::chrono::system_clock::time_point ToSystemTime() const;
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    // "dd.MM.yyyy HH:mm:ss", the form every saved date uses. Milliseconds are not written.
    std::string ToText() const;
    // Exactly "dd.MM.yyyy HH:mm:ss" with a real calendar date; surrounding blanks are ignored.
    static std::optional<DateTime> TryParseText(std::string_view text, DateTimeKind kind = DateTimeKind::Local);
    // Text that does not parse gives LongPast().
    static DateTime ParseText(std::string_view text, DateTimeKind kind = DateTimeKind::Local);

    // "2026-12-23T03:48:28.000Z"; a local value is converted to universal time first.
    std::string ToIso8601() const;
    // "yyyy-MM-ddTHH:mm:ss" with an optional fraction of a second and "Z" or an offset "+hh:mm";
    // the result is universal time.
    static std::optional<DateTime> TryParseIso8601(std::string_view text);

    // Ordered by the calendar fields only, as saved dates are compared.
    std::strong_ordering operator<=>(const DateTime& other) const { return _millis <=> other._millis; }
    bool operator==(const DateTime& other) const { return _millis == other._millis; }

private:
    DateTime(std::int64_t millis, DateTimeKind kind);
    static DateTime Clamped(long double millis, DateTimeKind kind);

    // Milliseconds from 01.01.1970 00:00:00 on this value's own calendar (no time zone applied).
    std::int64_t _millis;
    DateTimeKind _kind;
};

}  // namespace propwash
