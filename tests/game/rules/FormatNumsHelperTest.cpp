/*
 * Checks how numbers, durations and dates turn into short display values, and how experience turns
 * into a level. The table-driven tests pair an input with its expected result and print the input
 * on a mismatch, so one wrong row does not hide the others. The two experience functions belong
 * together: CheckLvl's thresholds are running sums of the costs that ExperienceToNextLvl gives.
 * Tests that need a fixed present moment set the shared Clock, and their fixture puts it back
 * afterwards.
 */
#include "game/rules/FormatNumsHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Clock.h"

namespace propwash {
namespace {

using platform::Clock;

// Shared by the FormatNum and FormatTime tables; in the latter, num is a duration in seconds.
struct NumCase {
    float num;
    const char* expected;
};

// The value is first rounded to a whole number, halves going to the even neighbour (2.5 gives 2,
// 3.5 gives 4), and only then scaled. So 999.6 becomes 1000 and shows as 1K. The scaled value
// keeps one decimal with halves going up (1250 is 1.25K, shown as 1.3K), and a zero decimal is
// dropped. Rounding never moves to the next suffix: 999999 stays 1000K. Negative numbers get no
// suffix.
TEST(FormatNumsHelperTest, FormatNumFloat) {
    const std::vector<NumCase> cases{
        {0.0f, "0"},          {-0.0f, "0"},           {0.4f, ""},          {0.5f, ""},
        {-0.4f, ""},          {1.5f, "2"},            {2.5f, "2"},         {3.5f, "4"},
        {-2.5f, "-2"},        {999.0f, "999"},        {999.4f, "999"},     {999.6f, "1K"},
        {1000.0f, "1K"},      {1234.0f, "1.2K"},      {1250.0f, "1.3K"},   {1050.0f, "1.1K"},
        {1000.0f * 1200.0f, "1.2M"}, {-10000.0f, "-10000"}, {-1234567.0f, "-1234567"},
        {999999.0f, "1000K"}, {1e9f, "1B"},           {2.5e12f, "2.5T"},   {1e15f, "1Q"},
        {1e18f, "1QQ"},       {1e21f, "1Hex"},        {1e24f, "1Hep"},
    };
    for (const NumCase& c : cases) EXPECT_EQ(FormatNumsHelper::FormatNum(c.num), c.expected) << c.num;
}

TEST(FormatNumsHelperTest, FormatNumBeyondTheLastSuffixKeepsHepWithMoreDigits) {
    // Hep stands for 1e24, so 3.0e30 leaves 3000000 in front of it, which is why at least seven
    // characters are expected.
    const std::string text = FormatNumsHelper::FormatNum(3.0e30f);
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), "Hep");
    const std::string number = text.substr(0, text.size() - 3);
    EXPECT_GE(number.size(), 7u) << text;
    EXPECT_EQ(number.substr(0, 2), "30") << text;
    // Digits and a point only: this rules out an exponent such as 3e+06.
    EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << text;
}

TEST(FormatNumsHelperTest, FormatNumNeverShowsAWordForNonNumbers) {
    EXPECT_EQ(FormatNumsHelper::FormatNum(std::numeric_limits<float>::quiet_NaN()), "0");
    EXPECT_EQ(FormatNumsHelper::FormatNum(std::numeric_limits<float>::infinity()), "∞");
    // The argument is a double here, so this line also covers that overload's infinity and its
    // sign.
    EXPECT_EQ(FormatNumsHelper::FormatNum(-std::numeric_limits<double>::infinity()), "-∞");
}

TEST(FormatNumsHelperTest, FormatNumDoubleRoundsInSinglePrecisionAndScalesInDouble) {
    EXPECT_EQ(FormatNumsHelper::FormatNum(0.0), "0");
    EXPECT_EQ(FormatNumsHelper::FormatNum(0.5), "");
    EXPECT_EQ(FormatNumsHelper::FormatNum(2.5), "2");
    EXPECT_EQ(FormatNumsHelper::FormatNum(1234.0), "1.2K");
    EXPECT_EQ(FormatNumsHelper::FormatNum(-10000.0), "-10000");
    // 123456789 is not a float: it becomes 123456792 before scaling.
    EXPECT_EQ(FormatNumsHelper::FormatNum(123456789.0), "123.5M");
    EXPECT_EQ(FormatNumsHelper::FormatNum(1.0e24), "1Hep");
}

// The decimal overload follows the same rounding and suffix rules. The 30-digit row divided by
// 1e24 is 123456.789, shown as 123456.8Hep, so large values keep growing in front of the last
// suffix.
TEST(FormatNumsHelperTest, FormatNumDecimal) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {"0", "0"},          {"0.4", ""},         {"0.5", ""},           {"1.5", "2"},
        {"2.5", "2"},        {"-2.5", "-2"},      {"999.5", "1K"},       {"1234.5", "1.2K"},
        {"1250", "1.3K"},    {"-10000", "-10000"}, {"16777217", "16.8M"}, {"1200000", "1.2M"},
        {"123456789012345678901234567890", "123456.8Hep"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(FormatNumsHelper::FormatNum(*Decimal::Parse(text)), expected) << text;
    }
}

// Both directions fit a factor of 33: 10 becomes 330, and 330 goes back to 10. The comparison is
// exact, without a float tolerance.
TEST(FormatNumsHelperTest, SpeedConversions) {
    EXPECT_EQ(FormatNumsHelper::FormatSpeed(10.0f), 330.0f);
    EXPECT_EQ(FormatNumsHelper::FormatToSceneSpeed(330.0f), 10.0f);
    EXPECT_EQ(FormatNumsHelper::FormatSpeed(0.0f), 0.0f);
    EXPECT_EQ(FormatNumsHelper::FormatToSceneSpeed(0.0f), 0.0f);
}

// Each unit includes its upper bound: 60 is still seconds and 61 is minutes, 3600 is still
// minutes, and 86400 is still 24 hours while 86401 is a day. The quotient is rounded, not cut: 90
// / 60 = 1.5 shows 2, and 150 / 60 = 2.5 shows 3. Anything up to 0.5 shows the waiting text.
TEST(FormatNumsHelperTest, FormatTime) {
    const std::vector<NumCase> cases{
        {0.0f, "Ожидайте"}, {0.4f, "Ожидайте"}, {0.5f, "Ожидайте"}, {1.0f, "1 С"},    {30.0f, "30 С"},
        {60.0f, "60 С"},    {61.0f, "1 М"},     {90.0f, "2 М"},     {150.0f, "3 М"},  {3600.0f, "60 М"},
        {3660.0f, "1 Ч"},   {86400.0f, "24 Ч"}, {86401.0f, "1 Д"}, {100000.0f, "1 Д"}, {864000.0f, "10 Д"},
    };
    for (const NumCase& c : cases) EXPECT_EQ(FormatNumsHelper::FormatTime(c.num), c.expected) << c.num;
    EXPECT_EQ(FormatNumsHelper::FormatTime(std::numeric_limits<float>::quiet_NaN()), "Ожидайте");
}

// Escaped bytes make the check independent of how an editor shows the letters: a look-alike from
// another alphabet, or a missing leading space, would fail here.
TEST(FormatNumsHelperTest, SuffixTablesByteForByte) {
    EXPECT_EQ(FormatNumsHelper::timeNames[0], "\x20\xD0\xA1");
    EXPECT_EQ(FormatNumsHelper::timeNames[1], "\x20\xD0\x9C");
    EXPECT_EQ(FormatNumsHelper::timeNames[2], "\x20\xD0\xA7");
    EXPECT_EQ(FormatNumsHelper::timeNames[3], "\x20\xD0\x94");
    EXPECT_EQ(FormatNumsHelper::waitText, "\xD0\x9E\xD0\xB6\xD0\xB8\xD0\xB4\xD0\xB0\xD0\xB9\xD1\x82\xD0\xB5");
    EXPECT_EQ(FormatNumsHelper::names[8], "Hep");
    EXPECT_EQ(FormatNumsHelper::names[0], "");
}

// The day count is subtracted on the calendar, across months, years and leap days, and the time of
// day is then replaced by the arguments. Five days before 5 March is 28 February in 2023 but 29
// February in 2024. The values 7, 8, 9, 10 all differ, so swapped arguments would show.
TEST(FormatNumsHelperTest, ChangeTimeMovesBackWholeCalendarDays) {
    struct Case {
        DateTime from;
        int day;
        DateTime expected;
    };
    const std::vector<Case> cases{
        {DateTime(2023, 3, 1, 18, 5), 2, DateTime(2023, 2, 27, 7, 8, 9, 10)},
        {DateTime(2024, 1, 1, 0, 30), 3, DateTime(2023, 12, 29, 7, 8, 9, 10)},
        {DateTime(2023, 3, 5, 23, 59), 5, DateTime(2023, 2, 28, 7, 8, 9, 10)},
        {DateTime(2024, 3, 5, 1, 0), 5, DateTime(2024, 2, 29, 7, 8, 9, 10)},
        {DateTime(2023, 6, 15, 12, 0), 0, DateTime(2023, 6, 15, 7, 8, 9, 10)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumsHelper::ChangeTime(c.from, c.day, 7, 8, 9, 10), c.expected) << c.from.ToText();
    }
    EXPECT_EQ(FormatNumsHelper::ChangeTime(DateTime(2023, 6, 15, 12), 0, 0, 0, 0, 0), DateTime(2023, 6, 15));
    // The date's kind has to survive the change; a result rebuilt from plain numbers could lose
    // it.
    const DateTime utc(2023, 3, 1, 5, 0, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(FormatNumsHelper::ChangeTime(utc, 1, 0, 0, 0, 0).Kind(), DateTimeKind::Utc);
}

// 2100 and 2000 cover the century rule: a century is a leap year only when divisible by 400.
TEST(FormatNumsHelperTest, DaysInMonthFollowsTheCalendar) {
    const std::vector<std::pair<DateTime, int>> cases{
        {DateTime(2023, 1, 31, 23, 59), 31}, {DateTime(2023, 2, 1), 28},  {DateTime(2024, 2, 29, 18), 29},
        {DateTime(2100, 2, 10), 28},         {DateTime(2000, 2, 10), 29}, {DateTime(2023, 4, 30), 30},
        {DateTime(2023, 12, 1), 31},
    };
    for (const auto& [date, days] : cases) EXPECT_EQ(FormatNumsHelper::DaysInMonth(date), days) << date.ToText();
}

class ClockedFormatNumsHelperTest : public ::testing::Test {
protected:
    // The Clock setting outlives a test, so it is undone in the destructor, which runs even after
    // a failed assertion. Otherwise later tests would see a frozen time.
    ~ClockedFormatNumsHelperTest() override { Clock::UseSystemTime(); }
};

// Monday is 0 and Sunday is 6. The overload without an argument reads the Clock and must agree
// with the one given the same date.
TEST_F(ClockedFormatNumsHelperTest, DayOfTheWeekStartsOnMonday) {
    const std::vector<std::pair<DateTime, int>> cases{
        {DateTime(2023, 2, 27, 0, 0), 0}, {DateTime(2023, 3, 1, 23, 59), 2},
        {DateTime(2023, 3, 4, 12, 0), 5}, {DateTime(2023, 3, 5, 23, 59, 59), 6},
    };
    for (const auto& [now, expected] : cases) {
        Clock::Set(now);
        EXPECT_EQ(FormatNumsHelper::DayOfTheWeek(), expected) << now.ToText();
        EXPECT_EQ(FormatNumsHelper::DayOfTheWeek(now), expected) << now.ToText();
    }
    // The two functions combine to find the start of the week: Wednesday has index 2, and two days
    // back at midnight is Monday 27 February.
    Clock::Set(DateTime(2023, 3, 1, 15, 30));
    EXPECT_EQ(FormatNumsHelper::ChangeTime(Clock::Now(), FormatNumsHelper::DayOfTheWeek(), 0, 0, 0, 0),
              DateTime(2023, 2, 27));
}

// The count does not restart each year: 365 days of 2023 plus 366 of 2024 give 731. Before the
// start it is cut toward zero, so half a day earlier is still 0 and a day and a half earlier is
// -1.
TEST_F(ClockedFormatNumsHelperTest, DayOfTheYearCountsWholeDaysFrom2023) {
    const std::vector<std::pair<DateTime, int>> cases{
        {DateTime(2023, 1, 1), 0},           {DateTime(2023, 1, 1, 23, 59), 0}, {DateTime(2023, 1, 2), 1},
        {DateTime(2024, 1, 1), 365},         {DateTime(2025, 1, 1, 6), 731},
        {DateTime(2022, 12, 31, 12), 0},     {DateTime(2022, 12, 30, 12), -1},
    };
    for (const auto& [now, expected] : cases) {
        Clock::Set(now);
        EXPECT_EQ(FormatNumsHelper::DayOfTheYear(), expected) << now.ToText();
        EXPECT_EQ(FormatNumsHelper::DayOfTheYear(now), expected) << now.ToText();
    }
}

// The first step costs 9 * 100 + 9 * 20 = 1080, and level 0 counts as level 1. Each further level
// multiplies by 1.087, so level 3 costs 1080 * 1.087 * 1.087, about 1276.09. The second argument
// does not change the result, as the last check shows with 7 and 1.
TEST(FormatNumsHelperTest, ExperienceToNextLevel) {
    const float base = 9.0f * 100.0f + 9.0f * 20.0f;
    EXPECT_EQ(FormatNumsHelper::ExperienceToNextLvl(100.0f, 3.0f, 1, 20.0f), base);
    EXPECT_EQ(FormatNumsHelper::ExperienceToNextLvl(100.0f, 3.0f, 0, 20.0f), base);
    EXPECT_EQ(FormatNumsHelper::ExperienceToNextLvl(100.0f, 3.0f, 3, 20.0f), base * 1.087f * 1.087f);
    EXPECT_EQ(FormatNumsHelper::ExperienceToNextLvl(100.0f, 7.0f, 3, 20.0f),
              FormatNumsHelper::ExperienceToNextLvl(100.0f, 1.0f, 3, 20.0f));
}

// Reaching a threshold exactly is enough. Level 2 needs 900 and level 3 needs 900 + 978.3 =
// 1878.3, and nextafter tests the closest float below each. The level stops at 50, which takes
// about 606,000 here, so 900,000 and infinity both end there. NaN and negative experience give
// level 1.
TEST(FormatNumsHelperTest, CheckLevel) {
    const float base = 9.0f * 100.0f;
    const float toLevel3 = base + base * 1.087f;
    struct Case {
        float experience;
        int expected;
    };
    const std::vector<Case> cases{
        {0.0f, 1},
        {std::nextafter(base, 0.0f), 1},
        {base, 2},
        {std::nextafter(toLevel3, 0.0f), 2},
        {toLevel3, 3},
        {base * 1000.0f, 50},
        {std::numeric_limits<float>::max(), 50},
        {std::numeric_limits<float>::infinity(), 50},
        {std::numeric_limits<float>::quiet_NaN(), 1},
        {-5.0f, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumsHelper::CheckLvl(c.experience, 100.0f, 2.0f, 0.0f), c.expected) << c.experience;
    }
}

// When the first step costs zero or less, experience would pass every threshold at once, so the
// level stays at 1. In the last row the cost is 9 * 10 - 9 * 10 = 0.
TEST(FormatNumsHelperTest, CheckLevelWithoutAPositiveBaseStaysAtOne) {
    EXPECT_EQ(FormatNumsHelper::CheckLvl(1000.0f, 0.0f, 1.0f, 0.0f), 1);
    EXPECT_EQ(FormatNumsHelper::CheckLvl(0.0f, 0.0f, 1.0f, 0.0f), 1);
    EXPECT_EQ(FormatNumsHelper::CheckLvl(1000.0f, -10.0f, 1.0f, 0.0f), 1);
    EXPECT_EQ(FormatNumsHelper::CheckLvl(1000.0f, 10.0f, 1.0f, -10.0f), 1);
}

}  // namespace
}  // namespace propwash
