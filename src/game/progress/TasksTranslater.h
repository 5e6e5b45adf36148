#pragma once

#include <string>
#include <string_view>

namespace propwash {

// The texts that describe a task or a trial of a given kind and target. Pure: reads no saved state.
class TasksTranslater {
public:
    // Shown for a kind the catalogue does not know.
    static constexpr std::string_view kUnknownKind = "error";

    // The task of kind id with target `task`: "Пролететь 70K м", "Открыть 5 ангаров", ...
    static std::string DecodeTasks(int id, float task);
    // The trial of kind id with target `task` for the plane shown under planeName.
    static std::string DecodeTrials(int id, float task, std::string_view planeName);
    // A real as plain text, without exponent or separators: 5 gives "5", 0.5 gives "0.5",
    // 1200000 gives "1200000".
    static std::string DefaultText(float value);
};

}  // namespace propwash
