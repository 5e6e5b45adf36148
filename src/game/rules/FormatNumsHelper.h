#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/DateTime.h"
#include "base/Decimal.h"

namespace propwash {

// Pure number, time and level formulas shared by every screen: the short form of large numbers
// ("12.3K"), the short form of a duration ("5 М"), km/h <-> engine speed, the daily and weekly reset
// dates and the plane level formula. Touches no saved state; the day helpers read the device clock.
class FormatNumsHelper {
public:
    // Number suffixes, one per further factor of 1000.
    static constexpr std::array<std::string_view, 9> names{"", "K", "M", "B", "T", "Q", "QQ", "Hex", "Hep"};
    // Duration suffixes: seconds, minutes, hours, days (the leading space belongs to each).
    static constexpr std::array<std::string_view, 4> timeNames{" С", " М", " Ч", " Д"};
    // Shown by FormatTime when nothing is left to wait.
    static constexpr std::string_view waitText = "Ожидайте";
    // km/h per engine unit per second.
    static constexpr float kmhPerSceneUnit = 33.0f;

    // "0" for 0; otherwise rounded half to even, shortened by 1000s with a suffix, one fractional digit
    // at most, a point as separator ("1.2K"). A non-zero value that rounds to 0 gives "". NaN shows as
    // "0" and an infinity as "∞", never as a word.
    static std::string FormatNum(float num);
    // Same rule: rounded in single precision, scaled in double precision.
    static std::string FormatNum(double num);
    // Same rule in exact decimal arithmetic.
    static std::string FormatNum(const Decimal& num);

    // km/h from engine units per second.
    static float FormatSpeed(float num);
    // Engine units per second from km/h.
    static float FormatToSceneSpeed(float num);

    // A duration of num seconds: "30 С", "2 М", "24 Ч", "1 Д"; "Ожидайте" when it rounds to 0 (or is
    // not a number).
    static std::string FormatTime(float num);

    // The date `day` calendar days before dateTime, at hours:minutes:seconds.milliseconds, same kind.
    // ChangeTime(now, 0, 0, 0, 0, 0) is the start of today, ChangeTime(now, DayOfTheWeek(), 0, 0, 0, 0)
    // Monday 00:00 of this week. Time parts beyond their range carry into the next unit.
    static DateTime ChangeTime(const DateTime& dateTime, int day, int hours, int minutes, int seconds,
                               int milliseconds);
    // The weekday of that date: Monday 0 .. Sunday 6. Without a date: today on the device clock.
    static int DayOfTheWeek(const DateTime& date);
    static int DayOfTheWeek();
    // Whole days from "01.01.2023 00:00:00" local to that date, the fraction dropped (negative before
    // it). Without a date: up to now on the device clock.
    static int DayOfTheYear(const DateTime& date);
    static int DayOfTheYear();
    // The number of days (28 to 31) of the calendar month of that date.
    static int DaysInMonth(const DateTime& date);

    // Experience (metres) needed to go from level lvl to lvl + 1: base × 1.087^(lvl - 1), with
    // base = 9 × minSpeed + 9 × boost. The multiplier takes no part.
    static float ExperienceToNextLvl(float minSpeed, float multiplier, int lvl, float boost);
    // The level, 1 to 50, reached with that experience, spent level by level. A plane whose base is
    // not positive (no start speed and no boost) stays at level 1.
    static int CheckLvl(float experience, float minSpeed, float multiplier, float boost);

    static constexpr int MaxLevel = 50;
};

}  // namespace propwash
