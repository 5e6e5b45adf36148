/*
 * Turns numbers and durations into short display texts, with calendar and level arithmetic beside
 * them. Each FormatNum overload rounds to a whole number, divides by 1000 for each suffix step and
 * passes decimal digits to FormatOptionalDigits. SignificantDigits and ExactDigits bring floats,
 * doubles and Decimals to one digit form, so the last rounding is done on decimal digits, not
 * binary values. ExperienceToNextLvl and CheckLvl must build a level's cost in the same way, or
 * the level and its price would disagree. Nothing is remembered between calls.
 */
#include "game/rules/FormatNumsHelper.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/Clock.h"
#include "base/FloatChars.h"

namespace propwash {
namespace {

// The dividing loops stop at this index so that names is never read past its end; a larger number
// simply keeps more digits before the last suffix.
constexpr std::size_t kLastSuffix = FormatNumsHelper::names.size() - 1;
// Level cost growth per level.
constexpr float kLevelGrowth = 1.087f;
// base = kBaseFactor × (start speed + boost).
constexpr float kBaseFactor = 9.0f;

// A number as a decimal digit string: value = digits × 10^exponent, digits without sign.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    // Negative when digits lie after the point: digits "1234" with exponent -3 stand for 1.234.
    int exponent = 0;
};

// The digits the display works from, as the platform's number formatting has them: 7 significant
// digits of a float, 15 of a double (so 1234 / 1000 in float shows as 1.2, not from 1.23399997).
DecimalDigits SignificantDigits(double value, int significant, bool isFloat) {
    char buffer[64];
    // Scientific form has one digit before the point, so a precision of significant - 1 gives
    // exactly the wanted number of digits.
    const auto result = isFloat
        ? platform::ToChars(buffer, buffer + sizeof buffer, static_cast<float>(value), std::chars_format::scientific,
                        significant - 1)
        : platform::ToChars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, significant - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    DecimalDigits out;
    std::size_t position = 0;
    if (text[position] == '-') {
        out.negative = true;
        ++position;
    }
    const std::size_t exponentMark = text.find('e');
    for (std::size_t i = position; i < exponentMark; ++i) {
        if (text[i] != '.') out.digits.push_back(text[i]);
    }
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a leading plus is stepped over.
    std::from_chars(text.data() + exponentMark + 1 + (text[exponentMark + 1] == '+' ? 1 : 0),
                    text.data() + text.size(), exponent);
    // Moves the exponent from the first digit to the last. 1.234 as a float is written
    // 1.234000e+00, which gives digits "1234000" and exponent 0 - 7 + 1 = -6.
    out.exponent = exponent - static_cast<int>(out.digits.size()) + 1;
    return out;
}

// Takes the Decimal's own text without its point, so no binary rounding comes in. It relies on the
// text showing exactly Scale() decimals: "1.50" with scale 2 becomes digits "150" and exponent -2.
DecimalDigits ExactDigits(const Decimal& value) {
    DecimalDigits out;
    std::string text = value.ToString();
    if (!text.empty() && text.front() == '-') {
        out.negative = true;
        text.erase(text.begin());
    }
    const std::size_t point = text.find('.');
    if (point != std::string::npos) text.erase(point, 1);
    out.digits = text;
    out.exponent = -value.Scale();
    return out;
}

// A custom numeric pattern of optional digits, "#" (fractionDigits 0) or "#.#" (1): rounds half away
// from zero at the last shown digit, drops a zero fraction and the leading zero, and gives "" for a
// value that shows as zero.
std::string FormatOptionalDigits(const DecimalDigits& number, int fractionDigits) {
    // Integer count of the last shown unit (tenths for "#.#").
    std::string shown = number.digits;
    // How many zeros to append, or, when negative, how many digits to drop. Digits "1234000" with
    // exponent -6 and one fraction digit give -5: "12" stays, the first dropped digit is 3, and
    // the text becomes "1.2".
    const int shift = number.exponent + fractionDigits;
    if (shift >= 0) {
        shown.append(static_cast<std::size_t>(shift), '0');
    } else {
        const std::size_t dropped = static_cast<std::size_t>(-shift);
        bool roundUp = false;
        // When all the digits are dropped, the first one still decides the rounding: 0.5 shown
        // without a fraction empties the string, and the carry below then makes it "1". With even
        // more to drop, the value is under a tenth of the last unit and cannot round up.
        if (dropped <= shown.size()) {
            roundUp = shown[shown.size() - dropped] >= '5';
            shown.resize(shown.size() - dropped);
        } else {
            shown.clear();
        }
        if (roundUp) {
            // Carries through trailing nines. 9.96 with one fraction digit keeps "99", turns it
            // into "00" and gets a 1 in front, so "100" is shown as "10".
            int index = static_cast<int>(shown.size()) - 1;
            while (index >= 0 && shown[static_cast<std::size_t>(index)] == '9') {
                shown[static_cast<std::size_t>(index)] = '0';
                --index;
            }
            if (index < 0) {
                shown.insert(shown.begin(), '1');
            } else {
                ++shown[static_cast<std::size_t>(index)];
            }
        }
    }
    const std::size_t firstNonZero = shown.find_first_not_of('0');
    if (firstNonZero == std::string::npos) return "";
    shown.erase(0, firstNonZero);

    std::string whole = shown;
    std::string fraction;
    if (fractionDigits > 0) {
        // With no more digits than the fraction needs, the whole part is empty, so 0.5 shows as
        // ".5".
        const std::size_t split = shown.size() > static_cast<std::size_t>(fractionDigits)
                                      ? shown.size() - static_cast<std::size_t>(fractionDigits)
                                      : 0;
        whole = shown.substr(0, split);
        fraction = std::string(static_cast<std::size_t>(fractionDigits) - (shown.size() - split), '0') +
                   shown.substr(split);
        const std::size_t lastNonZero = fraction.find_last_not_of('0');
        fraction = lastNonZero == std::string::npos ? "" : fraction.substr(0, lastNonZero + 1);
    }
    std::string text = number.negative ? "-" : "";
    text += whole;
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

std::string InfinityText(bool negative) { return negative ? "-∞" : "∞"; }

std::string WithSuffix(std::string number, std::size_t suffix) {
    number += FormatNumsHelper::names[suffix];
    return number;
}

// Shared by both level methods so that they start from the same float. Even rewriting it as one
// product of the sum could change the last bit, and with it the level at an exact border.
float LevelBase(float minSpeed, float boost) { return kBaseFactor * minSpeed + kBaseFactor * boost; }

}  // namespace

// For 1234567 the loop divides twice, to about 1.234567, and the result is "1.2" with the suffix
// at index 2. Rounding to a whole number comes first, so 12.7 shows as "13" without a fraction.
std::string FormatNumsHelper::FormatNum(float num) {
    if (num == 0.0f || std::isnan(num)) return "0";
    if (std::isinf(num)) return InfinityText(num < 0);
    float value = std::nearbyint(num);  // the default rounding mode: half to even
    std::size_t suffix = 0;
    while (value >= 1000.0f && suffix < kLastSuffix) {
        value /= 1000.0f;
        ++suffix;
    }
    return WithSuffix(FormatOptionalDigits(SignificantDigits(value, 7, true), 1), suffix);
}

std::string FormatNumsHelper::FormatNum(double num) {
    if (num == 0.0 || std::isnan(num)) return "0";
    // Tested before the cast to float below, because converting a finite double outside the float
    // range is undefined.
    if (std::isinf(num) || std::fabs(num) > static_cast<double>(std::numeric_limits<float>::max())) {
        return InfinityText(num < 0);
    }
    // The rounding passes through float, so large numbers keep only float precision: 16777217
    // becomes 16777216. The divisions after it are done in double.
    double value = static_cast<double>(std::nearbyint(static_cast<float>(num)));
    std::size_t suffix = 0;
    while (value >= 1000.0 && suffix < kLastSuffix) {
        value /= 1000.0;
        ++suffix;
    }
    return WithSuffix(FormatOptionalDigits(SignificantDigits(value, 15, false), 1), suffix);
}

std::string FormatNumsHelper::FormatNum(const Decimal& num) {
    if (num.IsZero()) return "0";
    static const Decimal thousand = Decimal::FromInt64(1000);
    Decimal value = num.RoundHalfEven();
    std::size_t suffix = 0;
    while (value >= thousand && suffix < kLastSuffix) {
        value = value.DividedByPowerOfTen(3);
        ++suffix;
    }
    return WithSuffix(FormatOptionalDigits(ExactDigits(value), 1), suffix);
}

float FormatNumsHelper::FormatSpeed(float num) { return num * kmhPerSceneUnit; }

float FormatNumsHelper::FormatToSceneSpeed(float num) { return num / kmhPerSceneUnit; }

// Shows a single unit, the largest one exceeded. The comparisons are strict, so exactly 60 seconds
// stay seconds and exactly 24 hours stay hours. The chosen unit is rounded to a whole number: 5400
// seconds are 1.5 hours and show as 2.
std::string FormatNumsHelper::FormatTime(float num) {
    if (std::isnan(num)) return std::string(waitText);
    const float seconds = std::nearbyint(num);
    float value = seconds;
    std::size_t suffix = 0;
    if (seconds > 60.0f) {
        const float minutes = seconds / 60.0f;
        value = minutes;
        suffix = 1;
        if (minutes > 60.0f) {
            const float hours = minutes / 60.0f;
            value = hours;
            suffix = 2;
            if (hours > 24.0f) {
                value = hours / 24.0f;
                suffix = 3;
            }
        }
    }
    // Half a second or less has been rounded to zero by now. Without this test the digits would
    // come out empty and only the unit's name would be left.
    if (value == 0.0f) return std::string(waitText);
    std::string number = std::isinf(value) ? InfinityText(value < 0)
                                           : FormatOptionalDigits(SignificantDigits(value, 7, true), 0);
    return number + std::string(timeNames[suffix]);
}

DateTime FormatNumsHelper::ChangeTime(const DateTime& dateTime, int day, int hours, int minutes, int seconds,
                                      int milliseconds) {
    // Widening the first factor keeps the whole calculation in 64 bits.
    const std::int64_t timeOfDay =
        ((static_cast<std::int64_t>(hours) * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
    // The input's own time of day is discarded, and day counts backwards. 10 March 15:30 with day
    // 1 and hours 6 gives 9 March 06:00; all zeros give the midnight of the same date.
    return dateTime.Date().AddDays(-static_cast<double>(day)).AddMilliseconds(timeOfDay);
}

int FormatNumsHelper::DayOfTheWeek(const DateTime& date) {
    // DayOfWeek counts from Sunday; the game's weeks start on Monday.
    const int fromSunday = static_cast<int>(date.GetDayOfWeek());
    // Monday goes from 1 to 0 and Sunday from 0 to 6.
    return (fromSunday + 6) % 7;
}

int FormatNumsHelper::DayOfTheWeek() { return DayOfTheWeek(platform::Clock::Now()); }

// Counts whole days from 1 January 2023 whatever the date's own year, so the number does not start
// again each January: 1 January 2024 gives 365.
int FormatNumsHelper::DayOfTheYear(const DateTime& date) {
    const DateTime firstDay(2023, 1, 1);
    const double days = date.SecondsSince(firstDay) / 86400.0;
    return static_cast<int>(std::trunc(days));
}

int FormatNumsHelper::DayOfTheYear() { return DayOfTheYear(platform::Clock::Now()); }

int FormatNumsHelper::DaysInMonth(const DateTime& date) {
    using namespace std::chrono;
    // The calendar type works out leap years: February has 29 days in 2024 and 28 in 2023.
    const year_month_day_last last{year{date.Year()} / month{static_cast<unsigned>(date.Month())} / std::chrono::last};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

// Gives the cost of the single step out of lvl, not the total so far. With speed 10 and no boost,
// level 1 costs 90 and level 2 costs 90 × 1.087 = 97.83; any lvl below 1 is treated as 1.
float FormatNumsHelper::ExperienceToNextLvl(float minSpeed, float /*multiplier*/, int lvl, float boost) {
    float cost = LevelBase(minSpeed, boost);
    // One multiplication per level step, in single precision; once the cost overflows it stays infinite.
    for (int level = 1; level < lvl && std::isfinite(cost); ++level) cost *= kLevelGrowth;
    return cost;
}

// Takes total experience and spends it level by level. With a base of 90, 200 points pay 90 and
// then 97.83, and the remaining 12.17 don't cover the next cost, so the level is 3.
int FormatNumsHelper::CheckLvl(float experience, float minSpeed, float /*multiplier*/, float boost) {
    const float base = LevelBase(minSpeed, boost);
    // A base of 0 or less would never use up any experience; NaN compares false everywhere.
    if (!(base > 0.0f) || !(experience >= base)) return 1;
    int level = 1;
    float cost = base;
    do {
        experience -= cost;
        ++level;
        // Past the cap every further level gives the same answer.
        if (level > MaxLevel) return MaxLevel;
        cost *= kLevelGrowth;  // = ExperienceToNextLvl(minSpeed, multiplier, level, boost)
    } while (experience >= cost);
    return level;
}

}  // namespace propwash
