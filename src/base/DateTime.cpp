/*
 * Represents a date and time as a count of milliseconds since 1970 plus a kind, local or
 * universal. For a local value the count encodes the wall-clock fields as if they were universal,
 * so the getters and the arithmetic need no time zone. The zone comes in only where FromSystemTime
 * and ToSystemTime cross between fields and real instants, and the conversions between kinds go
 * through those two. Parsed and given fields pass through FromParts, which refuses bad ones, while
 * arithmetic passes through Clamped, which holds results within years 1 to 9999.
 */
#include "base/DateTime.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace propwash {
namespace {

using std::chrono::days;
using std::chrono::milliseconds;
using std::chrono::sys_days;

constexpr std::int64_t kMillisPerSecond = 1000;
constexpr std::int64_t kMillisPerDay = 86'400'000;

// Counts days from 1 January 1970: 2 January 1970 gives 1 and 31 December 1969 gives -1. The
// caller must pass a real date, since nothing is checked here.
std::int64_t DaysFromCivil(int year, int month, int day) {
    const sys_days date{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                        std::chrono::day{static_cast<unsigned>(day)}};
    return date.time_since_epoch().count();
}

const std::int64_t kMinMillis = DaysFromCivil(1, 1, 1) * kMillisPerDay;
// The last millisecond of the year 9999: the start of year 10000 less one.
const std::int64_t kMaxMillis = DaysFromCivil(10000, 1, 1) * kMillisPerDay - 1;

bool IsValidDate(int year, int month, int day) {
    // The plain ranges are checked before the casts to unsigned, so a negative month or day cannot
    // turn into some other number. ok() then rejects days the month lacks, such as 31 April or 29
    // February 2023.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    return date.ok();
}

// Second 60 is refused, so a leap second cannot be expressed.
bool IsValidTime(int hour, int minute, int second, int millisecond) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && millisecond >= 0 &&
           millisecond < 1000;
}

// Rounds towards minus infinity where plain division rounds towards zero. One millisecond before
// 1970 is -1, and -1 / 86,400,000 would be 0, the wrong day; this gives -1, which is 31 December
// 1969.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
    return quotient;
}

std::chrono::year_month_day CivilDate(std::int64_t millis) {
    return std::chrono::year_month_day{sys_days{days{FloorDiv(millis, kMillisPerDay)}}};
}

// Stays within 0 to 86,399,999 before 1970 too: -1 gives 86,399,999, the last millisecond of its
// day.
std::int64_t MillisOfDay(std::int64_t millis) { return millis - FloorDiv(millis, kMillisPerDay) * kMillisPerDay; }

// Reads exactly `count` decimal digits at `text[position]`.
std::optional<int> ReadDigits(std::string_view text, std::size_t position, std::size_t count) {
    // Callers can pass positions near the end of the text; a short text is refused rather than
    // read past its end.
    if (position + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = position; i < position + count; ++i) {
        const char c = text[i];
        // Signs and blanks are refused as well, so "+5" or " 5" does not pass as a two-digit
        // field.
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Returns a view into the caller's text, which has to outlive it.
std::string_view Trimmed(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

DateTime::DateTime() : DateTime(LongPast()) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : DateTime(LongPast()) {
    const auto value = FromParts(year, month, day, hour, minute, second, millisecond, kind);
    assert(value && "DateTime fields out of range");
    if (value) *this = *value;
}

DateTime::DateTime(std::int64_t millis, DateTimeKind kind) : _millis(millis), _kind(kind) {}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond, DateTimeKind kind) {
    if (!IsValidDate(year, month, day) || !IsValidTime(hour, minute, second, millisecond)) return std::nullopt;
    // The LL factors make the sum 64-bit before it is scaled to milliseconds.
    const std::int64_t millis = DaysFromCivil(year, month, day) * kMillisPerDay +
                                ((hour * 60LL + minute) * 60LL + second) * kMillisPerSecond + millisecond;
    return DateTime(millis, kind);
}

// Uses the private constructor from a count; the default constructor delegates here, so calling
// that one would never end.
DateTime DateTime::LongPast() { return DateTime(DaysFromCivil(2000, 1, 1) * kMillisPerDay, DateTimeKind::Local); }

DateTime DateTime::FromSystemTime(std::chrono::system_clock::time_point instant, DateTimeKind kind) {
    // Floor keeps instants before 1970 in the right millisecond, where a cast would round them up
    // towards zero.
    const auto sinceEpoch = std::chrono::floor<milliseconds>(instant.time_since_epoch()).count();
    if (kind == DateTimeKind::Utc) return Clamped(static_cast<long double>(sinceEpoch), kind);

    // Floored again, so that the remaining milliseconds are 0 to 999 for negative times as well.
    const std::int64_t wholeSeconds = FloorDiv(sinceEpoch, kMillisPerSecond);
    const std::int64_t millisecond = sinceEpoch - wholeSeconds * kMillisPerSecond;
    const std::time_t seconds = static_cast<std::time_t>(wholeSeconds);
    std::tm fields{};
    // If the C library cannot convert the instant, the universal fields stand in for the local
    // ones.
    if (localtime_r(&seconds, &fields) == nullptr) return Clamped(static_cast<long double>(sinceEpoch), kind);
    // Packs the local fields into a count as though they were universal. In a zone two hours
    // ahead, instant 0 reads 02:00 and becomes 7,200,000. A leap second reported as 60 is held at
    // 59, so the minute does not roll over.
    const std::int64_t localMillis =
        DaysFromCivil(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday) * kMillisPerDay +
        ((fields.tm_hour * 60LL + fields.tm_min) * 60LL + std::min(fields.tm_sec, 59)) * kMillisPerSecond +
        millisecond;
    return Clamped(static_cast<long double>(localMillis), kind);
}

int DateTime::Year() const { return static_cast<int>(CivilDate(_millis).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(CivilDate(_millis).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(CivilDate(_millis).day())); }
int DateTime::Hour() const { return static_cast<int>(MillisOfDay(_millis) / 3'600'000); }
// At 13:45:30 the day has run 49,530,000 ms, which is 825 whole minutes, and 825 % 60 is 45.
int DateTime::Minute() const { return static_cast<int>(MillisOfDay(_millis) / 60'000 % 60); }
int DateTime::Second() const { return static_cast<int>(MillisOfDay(_millis) / 1000 % 60); }
int DateTime::Millisecond() const { return static_cast<int>(MillisOfDay(_millis) % 1000); }

DayOfWeek DateTime::GetDayOfWeek() const {
    const std::chrono::weekday weekday{sys_days{days{FloorDiv(_millis, kMillisPerDay)}}};
    // c_encoding numbers the days from Sunday as 0 to Saturday as 6, and the cast passes that
    // number on, so DayOfWeek has to use the same order.
    return static_cast<DayOfWeek>(weekday.c_encoding());
}

int DateTime::DayOfYear() const {
    const std::int64_t today = FloorDiv(_millis, kMillisPerDay);
    // The added one makes 1 January day 1; 1 February is then 32.
    return static_cast<int>(today - DaysFromCivil(Year(), 1, 1)) + 1;
}

// Midnight at the start of the same day, with the kind kept. Flooring makes this hold before 1970
// too.
DateTime DateTime::Date() const { return DateTime(FloorDiv(_millis, kMillisPerDay) * kMillisPerDay, _kind); }

// Takes a long double so that callers can add huge amounts without overflowing an integer. The
// limits are tested before the cast, because casting a value that does not fit is undefined. NaN
// fails both comparisons, so it is handled first and becomes the earliest date.
DateTime DateTime::Clamped(long double millis, DateTimeKind kind) {
    if (std::isnan(millis)) return DateTime(kMinMillis, kind);
    if (millis < static_cast<long double>(kMinMillis)) return DateTime(kMinMillis, kind);
    if (millis > static_cast<long double>(kMaxMillis)) return DateTime(kMaxMillis, kind);
    return DateTime(static_cast<std::int64_t>(millis), kind);
}

DateTime DateTime::AddMilliseconds(std::int64_t milliseconds) const {
    // Both numbers are widened before the addition, so an extreme count ends at a limit instead of
    // wrapping round.
    return Clamped(static_cast<long double>(_millis) + static_cast<long double>(milliseconds), _kind);
}

DateTime DateTime::AddSeconds(double seconds) const {
    // NaN leaves the date as it was, while an infinite amount ends at the earliest or latest date.
    if (std::isnan(seconds)) return *this;
    // Rounded to the nearest millisecond: 0.0016 s adds 2 ms.
    return Clamped(static_cast<long double>(_millis) + std::roundl(static_cast<long double>(seconds) * 1000.0L), _kind);
}

DateTime DateTime::AddMinutes(double minutes) const { return AddSeconds(minutes * 60.0); }
DateTime DateTime::AddHours(double hours) const { return AddSeconds(hours * 3600.0); }
// A day is a flat 86,400 s on the stored fields, so a local value keeps its time of day even
// across a daylight saving change.
DateTime DateTime::AddDays(double days) const { return AddSeconds(days * 86400.0); }

double DateTime::SecondsSince(const DateTime& earlier) const {
    return static_cast<double>(MillisecondsSince(earlier)) / 1000.0;
}

// Subtracts the stored counts without any zone conversion, so both values must be of the same kind
// for the result to be elapsed time.
std::int64_t DateTime::MillisecondsSince(const DateTime& earlier) const { return _millis - earlier._millis; }

std::chrono::system_clock::time_point DateTime::ToSystemTime() const {
    using std::chrono::system_clock;
    if (_kind == DateTimeKind::Utc) return system_clock::time_point{std::chrono::duration_cast<system_clock::duration>(milliseconds{_millis})};

    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, hence the shifts here and the reverse ones
    // in FromSystemTime.
    fields.tm_year = Year() - 1900;
    fields.tm_mon = Month() - 1;
    fields.tm_mday = Day();
    fields.tm_hour = Hour();
    fields.tm_min = Minute();
    fields.tm_sec = Second();
    fields.tm_isdst = -1;  // let the time zone rules decide
    const std::time_t seconds = std::mktime(&fields);
    if (seconds == static_cast<std::time_t>(-1) && !(Year() == 1969 && Month() == 12 && Day() == 31)) {
        // Outside what the C library can convert: read the fields as universal time.
        return system_clock::time_point{std::chrono::duration_cast<system_clock::duration>(milliseconds{_millis})};
    }
    // mktime works in whole seconds, so the milliseconds are added back afterwards.
    return system_clock::from_time_t(seconds) + milliseconds{Millisecond()};
}

DateTime DateTime::ToUniversalTime() const {
    if (_kind == DateTimeKind::Utc) return *this;
    // Goes through the real instant, so the fields shift by the zone's offset at that date, not by
    // today's.
    return FromSystemTime(ToSystemTime(), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (_kind == DateTimeKind::Local) return *this;
    return FromSystemTime(ToSystemTime(), DateTimeKind::Local);
}

// Milliseconds and kind are not written, so a value read back with TryParseText loses its fraction
// and needs the kind from the caller.
std::string DateTime::ToText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", Day(), Month(), Year(), Hour(), Minute(),
                  Second());
    return text;
}

// Checks the length and the separators first, so the digits can then be read from fixed positions:
// in "05.03.2024 07:08:09" the year starts at 6 and the hour at 11. FromParts has the last word,
// so "31.02.2024 00:00:00" has the right shape but gives nothing.
std::optional<DateTime> DateTime::TryParseText(std::string_view text, DateTimeKind kind) {
    text = Trimmed(text);
    // dd.MM.yyyy HH:mm:ss
    if (text.size() != 19 || text[2] != '.' || text[5] != '.' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    const auto day = ReadDigits(text, 0, 2);
    const auto month = ReadDigits(text, 3, 2);
    const auto year = ReadDigits(text, 6, 4);
    const auto hour = ReadDigits(text, 11, 2);
    const auto minute = ReadDigits(text, 14, 2);
    const auto second = ReadDigits(text, 17, 2);
    if (!day || !month || !year || !hour || !minute || !second) return std::nullopt;
    return FromParts(*year, *month, *day, *hour, *minute, *second, 0, kind);
}

DateTime DateTime::ParseText(std::string_view text, DateTimeKind kind) {
    if (auto parsed = TryParseText(text, kind)) return *parsed;
    // Builds a new value rather than returning LongPast itself, because LongPast is local and the
    // caller's kind must be kept.
    return DateTime(LongPast()._millis, kind);
}

std::string DateTime::ToIso8601() const {
    // Converted first, since the Z at the end states that the fields are universal.
    const DateTime utc = ToUniversalTime();
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.Year(), utc.Month(), utc.Day(),
                  utc.Hour(), utc.Minute(), utc.Second(), utc.Millisecond());
    return text;
}

// Accepts a fraction of any length and requires a zone, either Z or an offset such as +02:00. The
// result is universal, whichever zone the text names.
std::optional<DateTime> DateTime::TryParseIso8601(std::string_view text) {
    text = Trimmed(text);
    // yyyy-MM-ddTHH:mm:ss
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    const auto year = ReadDigits(text, 0, 4);
    const auto month = ReadDigits(text, 5, 2);
    const auto day = ReadDigits(text, 8, 2);
    const auto hour = ReadDigits(text, 11, 2);
    const auto minute = ReadDigits(text, 14, 2);
    const auto second = ReadDigits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;

    // Character 19 follows the seconds; the length test above ensures that it exists.
    std::size_t position = 19;
    int millisecond = 0;
    if (text[position] == '.') {
        ++position;
        int digits = 0;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
            // Digits past the millisecond are dropped, not rounded.
            if (digits < 3) millisecond = millisecond * 10 + (text[position] - '0');
            ++digits;
            ++position;
        }
        // A dot without digits after it is an error.
        if (digits == 0) return std::nullopt;
        // Scales short fractions up to milliseconds: ".5" is read as 5 and becomes 500, while
        // ".1234" stops at 123 and needs no scaling.
        for (int i = digits; i < 3; ++i) millisecond *= 10;
    }

    std::int64_t offsetMinutes = 0;
    // The rest of the text must be the zone exactly, so trailing characters make the parse fail.
    const std::string_view zone = text.substr(position);
    if (zone == "Z") {
        offsetMinutes = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        const auto offsetHours = ReadDigits(zone, 1, 2);
        const auto offsetMins = ReadDigits(zone, 4, 2);
        if (!offsetHours || !offsetMins || *offsetHours > 23 || *offsetMins > 59) return std::nullopt;
        // The sign covers hours and minutes together: "-05:30" gives -330.
        offsetMinutes = (*offsetHours * 60 + *offsetMins) * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }

    // The fields still belong to the text's own zone here; marking them universal just lets the
    // offset be taken off without the device's zone interfering.
    const auto local = FromParts(*year, *month, *day, *hour, *minute, *second, millisecond, DateTimeKind::Utc);
    if (!local) return std::nullopt;
    // Subtracted because a zone ahead of universal time reaches the same hour earlier: 12:00 at
    // +02:00 is 10:00 universal. Near the years 1 and 9999 the result is held at the limit.
    return local->AddMilliseconds(-offsetMinutes * 60'000);
}

}  // namespace propwash
