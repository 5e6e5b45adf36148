#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace propwash::platform {

// A window's inner size in screen points, as `--window` and the window-state file write it
// ("1280x720").
struct WindowSize {
    static constexpr int kMinWidth = 320;
    static constexpr int kMinHeight = 180;
    static constexpr int kMaxSide = 16384;

    int width = 0;
    int height = 0;

    // "WIDTHxHEIGHT", each a whole number from the minimum to kMaxSide; empty for anything else.
    static std::optional<WindowSize> Parse(std::string_view text);
    std::string ToText() const;

    // The largest 16:9 size (whole multiples of 16 by 9) within area; area itself when it is
    // smaller than 16 by 9.
    static WindowSize LargestWideFit(WindowSize area);
    // Each side cut down to area's where it is larger.
    WindowSize ClampedTo(WindowSize area) const;

    bool operator==(const WindowSize&) const = default;
};

}  // namespace propwash::platform
