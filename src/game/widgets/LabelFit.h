#pragma once

#include <string>
#include <string_view>

#include "base/Vector.h"
#include "render/TextLayoutCache.h"

namespace propwash {

// Fits a short centred label, such as a plane's name on a collection card, to its box: on one line
// when a slightly smaller font allows it; otherwise at the base size, broken into lines of even
// length (by laying it out in a narrower box), so that no lone short word (like the "E" of
// "Мессершмитт Bf 109 E") is left on the last line. Sizes and boxes are reference pixels; texts are
// measured with the game's own fonts, leaving a little room for the rounding of smaller screens.
class LabelFit {
public:
    struct Fit {
        float fontSize = 0.0f;
        float width = 0.0f;  // of the box to lay the text out in, at most the given box's width
    };

    // A last line of at most this many characters, one word, reads as left behind.
    static constexpr int kShortWord = 3;
    // Share of the box width a line may fill, so that it still fits after rounding on a small screen.
    static constexpr float kWidthSlack = 0.94f;
    // Below the smallest size, only to keep a too long word whole: down to this share of it, and
    // never under kSmallestReadable reference pixels.
    static constexpr float kLastResortShare = 0.6f;
    static constexpr float kSmallestReadable = 12.0f;

    // The game's fonts (DejaVu Sans, or PROPWASH_FONT).
    LabelFit();
    explicit LabelFit(platform::FontFiles fonts);
    // One for the game's labels, made on first use (main thread).
    static LabelFit& Shared();

    // The font size (from baseSize down to smallestSize) and box width for the text, lines broken
    // only between words; a word wider than the box takes a smaller size still. A text the fonts
    // cannot measure keeps baseSize and the whole box.
    Fit FitFor(std::string_view text, platform::Vector2 box, float baseSize, float smallestSize);

    // The lines the text breaks into at a font size in a box width (the game's own breaking).
    int LineCount(std::string_view text, float width, float fontSize);
    // The text of its last line, without surrounding spaces.
    std::string LastLine(std::string_view text, float width, float fontSize);
    // True when the last line is one word of at most kShortWord characters under other lines.
    static bool IsShortLastWord(int lineCount, std::string_view lastLine);

private:
    const platform::LaidOutText* Layout(std::string_view text, float width, float fontSize);
    // The narrowest width, down from `width`, at which the text keeps its number of lines.
    float EvenWidth(std::string_view text, float width, float fontSize);
    // The widest of the text's words on one line, pixels.
    float WidestWord(std::string_view text, float fontSize);
    bool FitsHeight(std::string_view text, float width, float fontSize, float height);

    platform::TextLayoutCache _layouts;
};

}  // namespace propwash
