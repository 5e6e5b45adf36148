/*
 * Checks the arithmetic behind window sizes: reading and writing them as text, finding the largest
 * 16:9 size inside an area, and clamping a size to an area. No window or display is involved, so
 * each test is a table of inputs and expected results.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "render/WindowSize.h"
#include "tests/support/WindowSizePrinter.h"

namespace propwash::platform {
namespace {

// Parse takes the whole text or nothing. It wants plain digits, a lowercase ASCII x and digits
// again, with width from 320 and height from 180, both up to 16384 inclusive.
TEST(WindowSize, ParsesWidthByHeightWithinItsLimitsOnly) {
    struct Case {
        std::string text;
        std::optional<WindowSize> parsed;
    };
    // 99999999999 doesn't fit in 32 bits and must be refused, not wrapped round into the allowed
    // range.
    const std::vector<Case> cases = {
        {"1280x720", WindowSize{1280, 720}},
        {"320x180", WindowSize{320, 180}},  // the smallest
        {"319x180", std::nullopt},
        {"320x179", std::nullopt},
        {"16384x16384", WindowSize{16384, 16384}},  // the largest
        {"16385x720", std::nullopt},
        {"1280x16385", std::nullopt},
        {"10x", std::nullopt},
        {"x720", std::nullopt},
        {"1280", std::nullopt},
        {"", std::nullopt},
        {"1280X720", std::nullopt},
        {"1280×720", std::nullopt},
        {"1280x720x2", std::nullopt},
        {" 1280x720", std::nullopt},
        {"1280x720 ", std::nullopt},
        {"+1280x720", std::nullopt},
        {"-1280x720", std::nullopt},
        {"1280.5x720", std::nullopt},
        {"99999999999x720", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowSize::Parse(c.text), c.parsed) << '"' << c.text << '"';
    EXPECT_EQ((WindowSize{1600, 900}).ToText(), "1600x900");
    // What ToText writes, Parse must read back as the same size.
    EXPECT_EQ(WindowSize::Parse((WindowSize{1600, 900}).ToText()), (WindowSize{1600, 900}));
}

TEST(WindowSize, TheFirstStartTakesTheLargest16By9TheScreenHolds) {
    // Sizes grow in whole steps of 16x9, and the side with room for fewer steps decides. 1920x1040
    // holds 120 steps across but 115 down, which gives 1840x1035. 1935x1088 falls one point short
    // of 121 steps on both sides and stays at 120, or 1920x1080. An area too small for one step is
    // returned unchanged.
    const std::vector<std::pair<WindowSize, WindowSize>> cases = {
        {{1920, 1080}, {1920, 1080}},                                // exactly 16:9
        {{1920, 1040}, {1840, 1035}},                                // a panel below: the height decides
        {{1024, 768}, {1024, 576}},                                  // 4:3: the width decides
        {{2400, 1080}, {1920, 1080}},                                // wide
        {{1366, 768}, {1360, 765}},   {{1935, 1088}, {1920, 1080}},  // just short of the next step on both sides
        {{1936, 1089}, {1936, 1089}},                                // the next step exactly
        {{16, 9}, {16, 9}},           {{15, 9}, {15, 9}},            // smaller than one step: the area itself
    };
    for (const auto& [area, size] : cases) EXPECT_EQ(WindowSize::LargestWideFit(area), size) << area.ToText();
}

TEST(WindowSize, ASizeIsClampedToTheScreenSideBySide) {
    struct Case {
        WindowSize size;
        WindowSize area;
        WindowSize clamped;
    };
    // Clamping never enlarges and doesn't keep the proportions: 2560x600 on 1920x1080 becomes
    // 1920x600, not 1920x450.
    const std::vector<Case> cases = {
        {{1280, 720}, {1920, 1080}, {1280, 720}},
        {{1920, 1080}, {1920, 1080}, {1920, 1080}},  // at the edge: kept
        {{1921, 1080}, {1920, 1080}, {1920, 1080}},  // one past it: cut
        {{1920, 1081}, {1920, 1080}, {1920, 1080}},
        {{2560, 600}, {1920, 1080}, {1920, 600}},  // only the side that is too long
        {{4000, 3000}, {1024, 768}, {1024, 768}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.size.ClampedTo(c.area), c.clamped) << c.size.ToText() << " on " << c.area.ToText();
    }
}

}  // namespace
}  // namespace propwash::platform
