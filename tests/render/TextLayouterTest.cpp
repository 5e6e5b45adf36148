/*
 * Tests how styled runs are broken into lines and placed in pixels. RichTextParser turns the text
 * into runs, TextLayouter asks a measurer for widths and font metrics, and the result holds
 * segments with a line number and a position beside a list of line widths. A measurer with round,
 * made-up numbers takes the place of real fonts, so the expected positions can be worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include "render/RichTextParser.h"
#include "render/TextLayouter.h"

using namespace propwash::platform;

namespace {

// Every character (code point) is fontPx / 2 pixels wide; ascent 0.8, height 1.0, line skip 1.2 of
// the size.
class FixedWidthMeasurer : public TextMeasurer {
public:
    int Width(std::string_view utf8, const TextRunStyle& style) override {
        int codepoints = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and aren't counted: six Cyrillic
        // letters are twelve bytes but measure 60 at size 20.
        for (unsigned char c : utf8) codepoints += (c & 0xC0) != 0x80;
        return codepoints * style.fontPx / 2;
    }
    FontMetrics Metrics(const TextRunStyle& style) override {
        // Size 20 gives 16, 20 and 24; size 40 gives 32, 40 and 48.
        return FontMetrics{style.fontPx * 8 / 10, style.fontPx, style.fontPx * 12 / 10};
    }
};

TextRunStyle Style20() {
    TextRunStyle style;
    style.fontPx = 20;  // 10 px a character
    return style;
}

std::vector<std::string> Lines(const LaidOutText& layout) {
    // Sized from lineWidths and not from the segments, so an empty line still shows up as an empty
    // string.
    std::vector<std::string> lines(layout.lineWidths.size());
    for (const LaidOutSegment& segment : layout.segments) lines[segment.line] += segment.text;
    return lines;
}

struct WrapCase {
    const char* text;
    int width;
    bool wrap;
    std::vector<std::string> lines;
    std::vector<int> lineWidths;
};

}  // namespace

TEST(TextLayouter, BreaksLinesAtSpacesNewlinesAndInsideOverlongWords) {
    // Spaces at a wrap are dropped and don't count in the width, while leading ones stay. A word
    // wider than the limit starts on its own line and is cut between characters: 35 pixels hold
    // three of 10. With a width of 0 one character is still placed.
    const std::vector<WrapCase> cases = {
        {"hello world", 60, true, {"hello", "world"}, {50, 50}},
        {"hello world", 110, true, {"hello world"}, {110}},
        {"hello world", 60, false, {"hello world"}, {110}},
        {"a\nb", 100, true, {"a", "b"}, {10, 10}},
        {"a\n", 100, true, {"a", ""}, {10, 0}},
        {"\n\nx", 100, false, {"", "", "x"}, {0, 0, 10}},
        {"  indented", 200, true, {"  indented"}, {100}},
        {"abcdefghij", 35, true, {"abc", "def", "ghi", "j"}, {30, 30, 30, 10}},
        {"ab abcdefgh", 50, true, {"ab", "abcde", "fgh"}, {20, 50, 30}},
        {"one two three", 75, true, {"one two", "three"}, {70, 50}},
        {"trailing   ", 80, true, {"trailing"}, {80}},
        {"Привет мир", 60, true, {"Привет", "мир"}, {60, 30}},
        {"x", 0, true, {"x"}, {10}},
    };
    FixedWidthMeasurer measurer;
    for (const WrapCase& c : cases) {
        LaidOutText layout =
            TextLayouter::Layout(RichTextParser::Plain(c.text, Style20()), measurer, c.width, c.wrap);
        EXPECT_EQ(Lines(layout), c.lines) << c.text << " in " << c.width;
        EXPECT_EQ(layout.lineWidths, c.lineWidths) << c.text << " in " << c.width;
    }
}

TEST(TextLayouter, KeepsAWordTogetherAcrossStyleChanges) {
    FixedWidthMeasurer measurer;
    auto runs = RichTextParser::Parse("<b>Hel</b>lo world", Style20(), 1.0f);
    LaidOutText layout = TextLayouter::Layout(runs, measurer, 60, true);
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"Hello", "world"}));
    // The segments are Hel, lo and world: the space at the wrap leaves none.
    ASSERT_EQ(layout.segments.size(), 3u);
    EXPECT_TRUE(layout.segments[0].style.bold);
    EXPECT_EQ(layout.segments[1].x, 30);  // "lo" follows "Hel" on the same line
}

TEST(TextLayouter, LinesOfMixedSizesShareOneBaselineAndStack) {
    FixedWidthMeasurer measurer;
    auto runs = RichTextParser::Parse("a<size=40>B</size>\nc", Style20(), 1.0f);
    LaidOutText layout = TextLayouter::Layout(runs, measurer, 500, true);
    ASSERT_EQ(layout.segments.size(), 3u);
    const LaidOutSegment& small = layout.segments[0];
    const LaidOutSegment& big = layout.segments[1];
    const LaidOutSegment& next = layout.segments[2];
    // Baselines: small top + 16 == big top + 32.
    EXPECT_EQ(small.y + 16, big.y + 32);
    EXPECT_EQ(big.y, 0);
    EXPECT_EQ(big.x, 10);
    // The first line's skip is its tallest font's (48), the second line is 20 px high.
    EXPECT_EQ(next.y, 48);
    EXPECT_EQ(layout.height, 48 + 20);
    // 10 for the small letter and 20 for the large one.
    EXPECT_EQ(layout.width, 30);
}

TEST(TextLayouter, NothingToLayOutGivesNoLines) {
    FixedWidthMeasurer measurer;
    LaidOutText layout = TextLayouter::Layout({}, measurer, 100, true);
    EXPECT_TRUE(layout.segments.empty());
    EXPECT_TRUE(layout.lineWidths.empty());
    EXPECT_EQ(layout.height, 0);
}
