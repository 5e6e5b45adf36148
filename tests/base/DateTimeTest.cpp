/*
 * Checks the date and time value: its day-first text form, its ISO 8601 form, its calendar
 * arithmetic and its conversion between local time and UTC. Most expected values are built from
 * plain fields, so parsing and arithmetic are compared with the constructor. The time zone test
 * pins the zone for its own scope, because its results would otherwise depend on the machine.
 */
#include "base/DateTime.h"

#include <gtest/gtest.h>

#include "tests/support/TimeZoneForTest.h"

namespace propwash {
namespace {

TEST(DateTimeTest, DateTextRoundTrips) {
    const DateTime parsed = DateTime::ParseText("23.12.2026 03:48:28");
    EXPECT_EQ(parsed, DateTime(2026, 12, 23, 3, 48, 28));
    EXPECT_EQ(parsed.Kind(), DateTimeKind::Local);
    EXPECT_EQ(parsed.ToText(), "23.12.2026 03:48:28");
    // The text form has no milliseconds and drops them without rounding: 999 ms still prints as
    // second 00.
    EXPECT_EQ(DateTime(2024, 2, 29, 0, 0, 0, 999).ToText(), "29.02.2024 00:00:00");
    EXPECT_EQ(DateTime(5, 1, 2).ToText(), "02.01.0005 00:00:00");
    // Blanks and line ends around the text are ignored, while other trailing text is refused, as
    // the next test shows.
    EXPECT_EQ(DateTime::ParseText(" 01.03.2023 10:00:00\n"), DateTime(2023, 3, 1, 10));
}

TEST(DateTimeTest, TextThatDoesNotParseReadsAsLongPast) {
    // Each entry breaks one rule: a day or month outside the calendar (2023 has no 29 February), a
    // missing leading zero, an hour of 24, a minute or second of 60, a wrong separator, extra
    // text, or a zero day or year.
    for (const char* text : {"", "garbage", "32.01.2023 00:00:00", "29.02.2023 00:00:00", "01.13.2023 00:00:00",
                             "1.1.2023 0:00:00", "01.01.2023 24:00:00", "01.01.2023 00:60:00", "01.01.2023 00:00:60",
                             "01/01/2023 00:00:00", "01.01.2023T00:00:00", "01.01.2023 00:00:00 extra",
                             "00.01.2023 00:00:00", "01.01.0000 00:00:00", "2023-01-01 00:00:00"}) {
        EXPECT_FALSE(DateTime::TryParseText(text)) << text;
        // TryParseText reports the failure, while ParseText hides it behind the same moment that a
        // default-built DateTime holds.
        EXPECT_EQ(DateTime::ParseText(text).ToText(), "01.01.2000 00:00:00") << text;
    }
    EXPECT_EQ(DateTime().ToText(), "01.01.2000 00:00:00");
    EXPECT_EQ(DateTime::LongPast(), DateTime(2000, 1, 1));
}

TEST(DateTimeTest, CalendarArithmeticCrossesMonthsYearsAndLeapDays) {
    EXPECT_EQ(DateTime(2023, 3, 1, 12).AddDays(-2), DateTime(2023, 2, 27, 12));
    EXPECT_EQ(DateTime(2024, 3, 1, 12).AddDays(-1), DateTime(2024, 2, 29, 12));
    EXPECT_EQ(DateTime(2023, 12, 31, 23, 59, 59).AddSeconds(1), DateTime(2024, 1, 1));
    EXPECT_EQ(DateTime(2024, 1, 1).AddSeconds(-0.5), DateTime(2023, 12, 31, 23, 59, 59, 500));
    EXPECT_EQ(DateTime(2023, 1, 31, 10).AddHours(14.5), DateTime(2023, 2, 1, 0, 30));
    EXPECT_DOUBLE_EQ(DateTime(2023, 3, 1).SecondsSince(DateTime(2023, 2, 28, 23)), 3600.0);
    // The result is this value minus the argument, so it is negative when the argument is later: 0
    // s - 1.25 s = -1.25.
    EXPECT_DOUBLE_EQ(DateTime(2023, 1, 1).SecondsSince(DateTime(2023, 1, 1, 0, 0, 1, 250)), -1.25);
    EXPECT_EQ(DateTime(2023, 5, 17, 8, 30).Date(), DateTime(2023, 5, 17));
    // Adding past the last year is clamped to the final second of 9999 and does not wrap or throw.
    EXPECT_EQ(DateTime(9999, 12, 31, 23).AddDays(5).ToText(), "31.12.9999 23:59:59") << "stops at the end of the range";
}

TEST(DateTimeTest, FieldsDayOfWeekAndDayOfYear) {
    const DateTime value(2023, 3, 1, 13, 14, 15, 16);
    EXPECT_EQ(value.Year(), 2023);
    EXPECT_EQ(value.Month(), 3);
    EXPECT_EQ(value.Day(), 1);
    EXPECT_EQ(value.Hour(), 13);
    EXPECT_EQ(value.Minute(), 14);
    EXPECT_EQ(value.Second(), 15);
    EXPECT_EQ(value.Millisecond(), 16);
    EXPECT_EQ(value.GetDayOfWeek(), DayOfWeek::Wednesday);
    EXPECT_EQ(DateTime(2023, 2, 26).GetDayOfWeek(), DayOfWeek::Sunday);
    // A date before 1970 checks that day counts below zero still give the right weekday: 1 January
    // 1970 was a Thursday, and three days earlier is a Monday.
    EXPECT_EQ(DateTime(1969, 12, 29).GetDayOfWeek(), DayOfWeek::Monday);
    // 31 days of January + 28 of February + 1 = 60.
    EXPECT_EQ(value.DayOfYear(), 60);
    EXPECT_EQ(DateTime(2024, 12, 31).DayOfYear(), 366);
}

TEST(DateTimeTest, Iso8601ForTheBackendClock) {
    const DateTime utc(2026, 12, 23, 3, 48, 28, 0, DateTimeKind::Utc);
    EXPECT_EQ(utc.ToIso8601(), "2026-12-23T03:48:28.000Z");
    EXPECT_EQ(DateTime(2026, 1, 2, 3, 4, 5, 67, DateTimeKind::Utc).ToIso8601(), "2026-01-02T03:04:05.067Z");

    struct Case {
        const char* text;
        std::optional<DateTime> expected;
    };
    // An offset is subtracted to reach UTC: 05:48:28+02:00 is 03:48:28, and 23:48:28-04:00 on the
    // 22nd is 03:48:28 on the 23rd. Digits beyond milliseconds are cut, so .1239999 gives 123. A
    // text with no zone, a blank in place of the T, or a point with no digits after it is refused.
    const std::vector<Case> cases{
        {"2026-12-23T03:48:28.000Z", utc},
        {"2026-12-23T03:48:28Z", utc},
        {"2026-12-23T03:48:28.1239999Z", DateTime(2026, 12, 23, 3, 48, 28, 123, DateTimeKind::Utc)},
        {"2026-12-23T05:48:28+02:00", utc},
        {"2026-12-22T23:48:28.000-04:00", utc},
        {"2026-12-23 03:48:28Z", std::nullopt},
        {"2026-12-23T03:48:28", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-12-23T03:48:28.Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = DateTime::TryParseIso8601(c.text);
        EXPECT_EQ(parsed, c.expected) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->Kind(), DateTimeKind::Utc);
        }
    }
}

TEST(DateTimeTest, LocalAndUniversalTimeFollowTheTimeZone) {
    testing::TimeZoneForTest zone("MSK-3");
    const DateTime local(2023, 1, 1, 2, 30);
    const DateTime utc = local.ToUniversalTime();
    EXPECT_EQ(utc, DateTime(2022, 12, 31, 23, 30, 0, 0, DateTimeKind::Utc));
    EXPECT_EQ(utc.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(utc.ToLocalTime(), local);
    // A local value is converted before it is written, so the trailing Z is true: 02:30 at UTC+3
    // comes out as 23:30 of the day before.
    EXPECT_EQ(local.ToIso8601(), "2022-12-31T23:30:00.000Z");
    EXPECT_EQ(DateTime::FromSystemTime(local.ToSystemTime(), DateTimeKind::Local), local);
}

}  // namespace
}  // namespace propwash
