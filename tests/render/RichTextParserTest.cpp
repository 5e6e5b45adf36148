/*
 * Checks how markup text becomes a list of styled runs, compared as a whole with the expected
 * list. Parse takes the text, a base style and a size scale; a tag it can read changes the style
 * of the text after it, and one it can't read stays in the text as typed. Plain makes runs without
 * reading tags, and ParseColor is tested by itself for names and hex forms.
 */
#include <gtest/gtest.h>

#include "render/RichTextParser.h"

using namespace propwash::platform;

namespace {

TextRunStyle Base() {
    TextRunStyle style;
    style.fontPx = 20;
    return style;
}

// The defaults repeat Base(), so MakeRun(text) stands for a run that no tag has touched; the two
// sizes have to change together.
TextRun MakeRun(std::string text, int px = 20, bool bold = false, bool italic = false,
            std::optional<Color> color = std::nullopt) {
    return TextRun{std::move(text), TextRunStyle{px, bold, italic, color}};
}

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

struct ParseCase {
    const char* text;
    std::vector<TextRun> expected;
};

}  // namespace

TEST(RichTextParser, AppliesKnownTagsAndKeepsEverythingElseLiterally) {
    // A tag left open lasts to the end of the text, a closing color tag returns to the enclosing
    // color, and an alpha of 80 hex is 128 of 255.
    const std::vector<ParseCase> cases = {
        {"plain", {MakeRun("plain")}},
        {"<b>bold</b> rest", {MakeRun("bold", 20, true), MakeRun(" rest")}},
        {"<i><b>x</b></i>y", {MakeRun("x", 20, true, true), MakeRun("y")}},
        {"<color=#FF0000>r</color>", {MakeRun("r", 20, false, false, kRed)}},
        {"<color=#0000ff80>b", {MakeRun("b", 20, false, false, Color{0, 0, 1, 128 / 255.0f})}},
        {"<color=red>open to the end", {MakeRun("open to the end", 20, false, false, kRed)}},
        {"<color=\"red\">q", {MakeRun("q", 20, false, false, kRed)}},
        {"<color=RED>u", {MakeRun("u", 20, false, false, kRed)}},
        {"<color=red>a<color=blue>b</color>c</color>d",
         {MakeRun("a", 20, false, false, kRed), MakeRun("b", 20, false, false, kBlue), MakeRun("c", 20, false, false, kRed),
          MakeRun("d")}},
        {"<size=30>big</size>small", {MakeRun("big", 60), MakeRun("small")}},  // size scale 2 below
        {"<foo>x", {MakeRun("<foo>x")}},
        {"</b>x", {MakeRun("</b>x")}},
        {"<color=#12>x", {MakeRun("<color=#12>x")}},
        {"<color=bogus>x", {MakeRun("<color=bogus>x")}},
        {"<color=#GG0000>x", {MakeRun("<color=#GG0000>x")}},
        {"<size=-3>x", {MakeRun("<size=-3>x")}},
        {"<size=abc>x", {MakeRun("<size=abc>x")}},
        {"a < b > c", {MakeRun("a < b > c")}},
        {"unclosed <b", {MakeRun("unclosed <b")}},
        {"Совет:\n<b>текст</b>", {MakeRun("Совет:\n"), MakeRun("текст", 20, true)}},
        {"<b></b>", {}},
    };
    for (const ParseCase& c : cases) {
        // The scale of 2 applies to sizes given in tags and not to the base: a size tag of 30
        // gives 60, while untagged text stays at 20.
        EXPECT_EQ(RichTextParser::Parse(c.text, Base(), 2.0f), c.expected) << c.text;
    }
}

TEST(RichTextParser, PlainTextKeepsTagsAsWritten) {
    EXPECT_EQ(RichTextParser::Plain("<b>x</b>", Base()), std::vector<TextRun>{MakeRun("<b>x</b>")});
    EXPECT_TRUE(RichTextParser::Plain("", Base()).empty());
}

TEST(RichTextParser, ColorNamesAndHexForms) {
    EXPECT_EQ(RichTextParser::ParseColor("#00ff00"), (Color{0, 1, 0, 1}));
    EXPECT_EQ(RichTextParser::ParseColor("#FFFFFF00"), (Color{1, 1, 1, 0}));
    EXPECT_EQ(RichTextParser::ParseColor("yellow"), (Color{1, 1, 0, 1}));
    EXPECT_EQ(RichTextParser::ParseColor("green"), (Color{0, 128 / 255.0f, 0, 1}));
    EXPECT_FALSE(RichTextParser::ParseColor("#fff"));
    // Six characters follow the #, so length alone would let this through; the minus sign has to
    // be refused as a digit.
    EXPECT_FALSE(RichTextParser::ParseColor("#-fffff"));
    EXPECT_FALSE(RichTextParser::ParseColor(""));
}
