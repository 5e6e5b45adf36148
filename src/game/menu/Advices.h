#pragma once

#include <array>
#include <string_view>

namespace propwash {

// The tips shown on the loading panel while a flight opens.
class Advices {
public:
    static constexpr int kCount = 14;
    static constexpr std::string_view kError = "error";

    // A tip drawn uniformly from all of them.
    static std::string_view GetAdvice();
    // The tip with that index; "error" outside 0 .. kCount - 1.
    static std::string_view GetAdvice(int index);

private:
    static const std::array<std::string_view, kCount> _advices;
};

}  // namespace propwash
