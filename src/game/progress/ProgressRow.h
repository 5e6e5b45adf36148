#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace propwash {

namespace platform {
class GameObject;
}

// Fills a row of the tasks or trials screen made from the screens' row template, whose labels in
// hierarchy order are 0 the description, 1 the progress and 2 the reward, followed by a progress bar
// (a slider) under the progress text.
class ProgressRow {
public:
    static constexpr std::string_view kDoneText = "Выполнено!";
    static constexpr std::string_view kPaidText = "Получена!";
    static constexpr std::string_view kOf = "/";

    // A slot is done when its target is not above its progress. A slot without a target (never
    // drawn, or reset) is never done: it must not pay.
    static bool IsComplete(float target, float progress) { return target > 0.0f && target <= progress; }

    // A done row reads "Выполнено!" and "Получена!", all three texts and the bar green, the progress
    // capped at the target; otherwise the description and reward given. The progress reads
    // progress/target.
    static void Fill(platform::GameObject& row, float target, float progress, std::string description,
                     std::string reward);
    // "45000/70000": the progress in whole units, rounded down so that it reads the target only once
    // it is reached, and the target as plain text.
    static std::string ProgressText(float target, float progress);
    // Removes every row under the list: hidden at once, destroyed at the end of the frame.
    static void ClearRows(platform::GameObject* parent);
    // The rows of a list that are not on their way out, in order.
    static std::vector<platform::GameObject*> Rows(const platform::GameObject& parent);
    // A reward in whole units, rounded to the nearest.
    static std::string WholeText(float value);
};

}  // namespace propwash
