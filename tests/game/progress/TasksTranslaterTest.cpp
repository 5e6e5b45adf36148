/*
 * Compares the Russian texts that TasksTranslater builds for tasks and trials with complete
 * expected strings. Tasks and trials number their kinds separately: kind 3 is a distance at high
 * speed for a task but time in the air for a trial, so a kind makes sense just with the function
 * it is passed to. The calls are static and need no scene or stored state.
 */
#include "game/progress/TasksTranslater.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace propwash {
namespace {

// Shared by both text tests. The meaning of kind depends on which of the two functions the test
// calls, and expected is the whole text, so spacing counts too.
struct TextCase {
    int kind;
    float target;
    const char* expected;
};

TEST(TasksTranslaterTest, EveryTaskKindReadsPrefixTargetSuffix) {
    // The targets exercise the number formats: 123456 becomes 123.5K with one decimal, 19999
    // rounds up to 20K without a trailing zero, 600 seconds become 10 minutes, and small counts
    // such as 5 or 150 stay as they are.
    const std::vector<TextCase> cases{
        {0, 70000.0f, "Пролететь 70K м"},
        {1, 123456.0f, "Получить 123.5K очков"},
        {2, 5000.0f, "Получить 5K монет"},
        {3, 15000.0f, "Пролететь 15K м на скорости больше 500 км/ч"},
        {4, 30000.0f, "Получить 30K очков на скорости больше 500 км/ч"},
        {5, 5.0f, "Открыть 5 ангаров"},
        {6, 600.0f, "Провести в небе 10 М"},
        {7, 20000.0f, "Пролететь 20K м на скорости меньше 500 км/ч"},
        {8, 15000.0f, "Получить 15K очков на скорости меньше 500 км/ч"},
        {9, 150.0f, "Устроить 150 вылетов"},
        {10, 37500.0f, "Открыть ангаров на 37.5K монет"},
        {11, 2000.0f, "Получить 2K монет из ангаров"},
        {12, 19999.0f, "Получить 20K монет с вылетов"},
        {-4, 1.0f, "открыть 1 ангар рядового"},
        {-1, 4.0f, "Выполнить 4 ежедневных задания"},
        {-2, 4.0f, "Выполнить 4 еженедельных задания"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(TasksTranslater::DecodeTasks(c.kind, c.target), c.expected) << c.kind;
}

TEST(TasksTranslaterTest, KindsOutsideTheCatalogueReadError) {
    // 13 is the first value past the table, and -3 and -5 are the gaps on both sides of the valid
    // -4. The smallest int has no positive counterpart, so it catches code that negates a kind
    // before checking it.
    for (int kind : {13, 14, -3, -5, 100, std::numeric_limits<int>::min()}) {
        EXPECT_EQ(TasksTranslater::DecodeTasks(kind, 5.0f), "error") << kind;
    }
    // These are valid task kinds, but trials end at 4. The result is the bare word, with no plane
    // name added.
    for (int kind : {5, 6, -1, -4}) EXPECT_EQ(TasksTranslater::DecodeTrials(kind, 5.0f, "Як-3"), "error") << kind;
}

TEST(TasksTranslaterTest, EveryTrialKindEndsWithThePlaneName) {
    const std::vector<TextCase> cases{
        {0, 36190.0f, "Пролететь 36.2K м на Як-3"},
        {1, 250000.0f, "Получить 250K очков на Як-3"},
        {2, 5000.0f, "Получить 5K монет на Як-3"},
        {3, 420.0f, "Провести в небе 7 М на Як-3"},
        {4, 22.0f, "Устроить 22 вылетов на Як-3"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(TasksTranslater::DecodeTrials(c.kind, c.target, "Як-3"), c.expected) << c.kind;
    }
}

TEST(TasksTranslaterTest, DefaultTextIsThePlainNumberWithoutExponent) {
    // Default stream formatting would turn 1200000 into 1.2e+06, and 4.2 stored as a float must
    // not reveal its binary error. A value that is not a number reads as 0, so it can't reach the
    // screen as nan.
    const std::vector<std::pair<float, std::string>> cases{
        {5.0f, "5"},         {0.0f, "0"},           {0.5f, "0.5"},   {1200000.0f, "1200000"},
        {4.2f, "4.2"},       {-3.0f, "-3"},         {1.0e9f, "1000000000"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(TasksTranslater::DefaultText(value), expected) << value;
}

}  // namespace
}  // namespace propwash
