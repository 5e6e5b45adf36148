/*
 * Supplies the colours and comparisons that the pixel tests share, with pixels packed as
 * 0xRRGGBBAA. CountInked works on anything that has a matching PixelAt, so it serves harnesses and
 * renderers alike.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/render/CanvasHarness.h"

namespace pixel {

constexpr std::uint32_t kRed = 0xff0000ff;
constexpr std::uint32_t kGreen = 0x00ff00ff;
constexpr std::uint32_t kBlue = 0x0000ffff;
constexpr std::uint32_t kWhite = 0xffffffff;
// This and kBackgroundRgba must describe the same colour: 10, 20 and 30 are 0x0a, 0x14 and 0x1e.
constexpr propwash::platform::Color kBackground{10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1};
constexpr std::uint32_t kBackgroundRgba = 0x0a141eff;

inline int Red(std::uint32_t rgba) { return (rgba >> 24) & 0xff; }
inline int Green(std::uint32_t rgba) { return (rgba >> 16) & 0xff; }
inline int Blue(std::uint32_t rgba) { return (rgba >> 8) & 0xff; }

// Alpha is not compared, so two pixels that differ only there count as near.
inline bool Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 3) {
    return std::abs(Red(actual) - Red(expected)) <= tolerance &&
           std::abs(Green(actual) - Green(expected)) <= tolerance &&
           std::abs(Blue(actual) - Blue(expected)) <= tolerance;
}

inline std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// Pixels inside [x0, x1) x [y0, y1) that differ from the background.
template <typename Frame>
int CountInked(const Frame& frame, int x0, int y0, int x1, int y1) {
    int inked = 0;
    for (int y = y0; y < y1; ++y) {
        // The comparison adds 0 or 1. Keep the range inside the frame, since PixelAt gives 0
        // outside it and that counts as inked.
        for (int x = x0; x < x1; ++x) inked += frame.PixelAt(x, y) != kBackgroundRgba;
    }
    return inked;
}

}  // namespace pixel
