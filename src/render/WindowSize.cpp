/*
 * Converts window sizes to and from text and shrinks them to an area. The limits are checked only
 * when text is parsed; sizes made by the fitting functions may be below the minimums.
 */
#include "render/WindowSize.h"

#include <algorithm>
#include <charconv>

namespace propwash::platform {
namespace {

std::optional<int> ParseSide(std::string_view text, int minimum) {
    int value = 0;
    const char* last = text.data() + text.size();
    const auto [end, status] = std::from_chars(text.data(), last, value);
    // from_chars stops at the first non-digit, so the end check turns down "720p"; a number too
    // big for int comes back as an error status.
    if (text.empty() || status != std::errc() || end != last) return std::nullopt;
    if (value < minimum || value > WindowSize::kMaxSide) return std::nullopt;
    return value;
}

}  // namespace

std::optional<WindowSize> WindowSize::Parse(std::string_view text) {
    const std::size_t cross = text.find('x');
    if (cross == std::string_view::npos) return std::nullopt;
    const std::optional<int> width = ParseSide(text.substr(0, cross), kMinWidth);
    const std::optional<int> height = ParseSide(text.substr(cross + 1), kMinHeight);
    if (!width || !height) return std::nullopt;
    return WindowSize{*width, *height};
}

std::string WindowSize::ToText() const { return std::to_string(width) + "x" + std::to_string(height); }

WindowSize WindowSize::LargestWideFit(WindowSize area) {
    // An area of 1366x728 gives min(85, 80) = 80 steps, so 1280x720.
    const int steps = std::min(area.width / 16, area.height / 9);
    if (steps <= 0) return area;
    return {16 * steps, 9 * steps};
}

WindowSize WindowSize::ClampedTo(WindowSize area) const {
    return {std::min(width, area.width), std::min(height, area.height)};
}

}  // namespace propwash::platform
