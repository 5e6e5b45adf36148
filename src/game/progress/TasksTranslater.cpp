/*
 * Builds the description of a task or trial by finding its kind in a table and joining the prefix,
 * the formatted target and the suffix. The two tables number their kinds separately: 3 is a
 * distance at speed for a task but time in the air for a trial, so an id must go to the decoder of
 * its own table.
 */
#include "game/progress/TasksTranslater.h"

#include <charconv>
#include <cmath>

#include "base/FloatChars.h"
#include "game/rules/FormatNumsHelper.h"

namespace propwash {
namespace {

// How a task text shows its target.
enum class Shown { Number, Time, Plain };

// The views point at string literals, which outlive any use of the tables.
struct TaskText {
    int kind;
    std::string_view prefix;
    Shown target;
    std::string_view suffix;
};

// Holds the stored kinds, hence a row for -4, the daily form of 10. Find goes by kind and not by
// position, so negative kinds work and the rows may stand in any order.
constexpr TaskText kTaskTexts[] = {
    {0, "Пролететь ", Shown::Number, " м"},
    {1, "Получить ", Shown::Number, " очков"},
    {2, "Получить ", Shown::Number, " монет"},
    {3, "Пролететь ", Shown::Number, " м на скорости больше 500 км/ч"},
    {4, "Получить ", Shown::Number, " очков на скорости больше 500 км/ч"},
    {5, "Открыть ", Shown::Plain, " ангаров"},
    {6, "Провести в небе ", Shown::Time, ""},
    {7, "Пролететь ", Shown::Number, " м на скорости меньше 500 км/ч"},
    {8, "Получить ", Shown::Number, " очков на скорости меньше 500 км/ч"},
    {9, "Устроить ", Shown::Plain, " вылетов"},
    {10, "Открыть ангаров на ", Shown::Number, " монет"},
    {11, "Получить ", Shown::Number, " монет из ангаров"},
    {12, "Получить ", Shown::Number, " монет с вылетов"},
    {-4, "открыть ", Shown::Plain, " ангар рядового"},
    {-1, "Выполнить ", Shown::Plain, " ежедневных задания"},
    {-2, "Выполнить ", Shown::Plain, " еженедельных задания"},
};

// Trial texts: the prefix, the target, the middle, then " на " and the plane's name.
constexpr TaskText kTrialTexts[] = {
    {0, "Пролететь ", Shown::Number, " м"},
    {1, "Получить ", Shown::Number, " очков"},
    {2, "Получить ", Shown::Number, " монет"},
    {3, "Провести в небе ", Shown::Time, ""},
    {4, "Устроить ", Shown::Plain, " вылетов"},
};

std::string TargetText(Shown shown, float target) {
    switch (shown) {
        case Shown::Number: return FormatNumsHelper::FormatNum(target);
        case Shown::Time: return FormatNumsHelper::FormatTime(target);
        case Shown::Plain: break;
    }
    // Plain targets get here, as does a value outside the enum, so each path returns a text.
    return TasksTranslater::DefaultText(target);
}

// The array size is deduced, so one search serves both tables. The pointer leads into a static
// table and stays valid; an unknown kind gives null, which the callers test.
template <std::size_t N>
const TaskText* Find(const TaskText (&texts)[N], int kind) {
    for (const TaskText& text : texts) {
        if (text.kind == kind) return &text;
    }
    return nullptr;
}

// Adds no spaces of its own, so they have to be in the table: kind 9 with target 20 gives
// "Устроить 20 вылетов".
std::string Compose(const TaskText& text, float target) {
    std::string composed(text.prefix);
    composed += TargetText(text.target, target);
    composed += text.suffix;
    return composed;
}

}  // namespace

std::string TasksTranslater::DecodeTasks(int id, float task) {
    const TaskText* text = Find(kTaskTexts, id);
    return text ? Compose(*text, task) : std::string(kUnknownKind);
}

std::string TasksTranslater::DecodeTrials(int id, float task, std::string_view planeName) {
    const TaskText* text = Find(kTrialTexts, id);
    if (text == nullptr) return std::string(kUnknownKind);
    std::string composed = Compose(*text, task);
    composed += " на ";
    composed += planeName;
    return composed;
}

std::string TasksTranslater::DefaultText(float value) {
    // Values without digits leave before the conversion: NaN reads as 0 and an infinity keeps its
    // sign.
    if (std::isnan(value)) return "0";
    if (std::isinf(value)) return value > 0.0f ? "∞" : "-∞";
    // Shortest digits that read back the same value, in fixed notation: a float above 10^7 has no
    // fraction, so the text stays within a few dozen characters.
    char text[64];
    auto [end, error] = platform::ToChars(text, text + sizeof text, value, std::chars_format::fixed);
    if (error != std::errc()) return "0";
    // Built from the range up to end, as the rest of the buffer is uninitialised.
    return std::string(text, end);
}

}  // namespace propwash
