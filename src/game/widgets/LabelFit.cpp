/*
 * Finds a font size and box width by laying the text out again and again through one layout cache.
 * FitFor goes from the mildest change to the strongest: one line in the full box, then even lines
 * without a short last word, then even lines with one, and last the sizes below the usual
 * smallest. EvenWidth narrows the box, and WidestWord gives the limit that keeps words whole.
 */
#include "game/widgets/LabelFit.h"

#include <algorithm>
#include <cmath>

namespace propwash {
namespace {

// Code points of UTF-8 text.
int Characters(std::string_view text) {
    int count = 0;
    // Continuation bytes have the form 10xxxxxx and are not counted, so a two-byte Cyrillic letter
    // counts once.
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

LabelFit::LabelFit() : LabelFit(platform::FontFiles::Default()) {}

LabelFit::LabelFit(platform::FontFiles fonts) : _layouts(std::move(fonts)) {}

LabelFit& LabelFit::Shared() {
    static LabelFit fit;
    return fit;
}

const platform::LaidOutText* LabelFit::Layout(std::string_view text, float width, float fontSize) {
    platform::TextStyle style;
    style.fontPx = fontSize;
    style.wrap = true;
    return _layouts.Layout(text, width, style);
}

int LabelFit::LineCount(std::string_view text, float width, float fontSize) {
    const platform::LaidOutText* layout = Layout(text, width, fontSize);
    return layout ? static_cast<int>(layout->lineWidths.size()) : 0;
}

std::string LabelFit::LastLine(std::string_view text, float width, float fontSize) {
    const platform::LaidOutText* layout = Layout(text, width, fontSize);
    if (!layout || layout->lineWidths.empty()) return {};
    const int last = static_cast<int>(layout->lineWidths.size()) - 1;
    std::string line;
    for (const platform::LaidOutSegment& segment : layout->segments) {
        // A line may consist of several segments, so its text is joined before trimming.
        if (segment.line == last) line += segment.text;
    }
    return std::string(Trimmed(line));
}

bool LabelFit::IsShortLastWord(int lineCount, std::string_view lastLine) {
    const std::string_view line = Trimmed(lastLine);
    // Under another line, "E" or "109" counts as left behind; "109 E" does not, because of its
    // space.
    return lineCount > 1 && line.find(' ') == std::string_view::npos && Characters(line) <= kShortWord;
}

float LabelFit::EvenWidth(std::string_view text, float width, float fontSize) {
    const int lines = LineCount(text, width, fontSize);
    // Line counts only grow as the box narrows: find the narrowest whole-pixel width that keeps them,
    // but no narrower than the widest word, which would be broken inside.
    int wide = static_cast<int>(std::floor(width));
    // Capped at the box, so the search range stays valid even when a word is wider than it.
    int narrow = std::min(wide, static_cast<int>(std::ceil(WidestWord(text, fontSize))));
    // Bisects over whole pixels. With narrow 80, wide 100 and the line count kept down to 87, it
    // tries 90, 85, 88, 87 and 86 and ends at 87.
    while (narrow < wide) {
        const int middle = narrow + (wide - narrow) / 2;
        if (LineCount(text, static_cast<float>(middle), fontSize) <= lines) {
            wide = middle;
        } else {
            narrow = middle + 1;
        }
    }
    return static_cast<float>(wide);
}

float LabelFit::WidestWord(std::string_view text, float fontSize) {
    // Also the result for a text without a measurable word.
    float widest = 1.0f;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        // Two spaces in a row give an empty stretch, which is not measured.
        if (end > start) {
            platform::TextStyle style;
            style.fontPx = fontSize;
            style.wrap = false;
            const platform::LaidOutText* word = _layouts.Layout(text.substr(start, end - start), 0.0f, style);
            if (word) widest = std::max(widest, static_cast<float>(word->width));
        }
        start = end + 1;
    }
    return widest;
}

bool LabelFit::FitsHeight(std::string_view text, float width, float fontSize, float height) {
    const platform::LaidOutText* layout = Layout(text, width, fontSize);
    return layout && static_cast<float>(layout->height) <= height;
}

LabelFit::Fit LabelFit::FitFor(std::string_view text, platform::Vector2 box, float baseSize, float smallestSize) {
    // Lines are measured in 94% of the box, so a box of 200 leaves 188. boxFor below divides by
    // the same share and adds a pixel: lines evened to 150 get a box of about 160.6, never more
    // than the given one.
    const float room = box.x * kWidthSlack;
    if (!Layout(text, room, baseSize)) return {baseSize, box.x};
    // Largest size first, one pixel at a time: 22 down to 20 tries 22, 21 and 20. A single line
    // needs no evening, so it keeps the whole box.
    for (float size = baseSize; size >= smallestSize; size -= 1.0f) {
        if (LineCount(text, room, size) == 1 && FitsHeight(text, room, size, box.y)) return {size, box.x};
    }
    // Several lines it is: at the largest size whose lines fit the height with every word whole,
    // made even.
    auto boxFor = [&box](float size, float evenWidth) { return Fit{size, std::min(box.x, evenWidth / kWidthSlack + 1.0f)}; };
    auto even = [&](float size) { return boxFor(size, EvenWidth(text, room, size)); };
    for (float size = baseSize; size >= smallestSize; size -= 1.0f) {
        if (!FitsHeight(text, room, size, box.y) || WidestWord(text, size) > room) continue;
        const float width = EvenWidth(text, room, size);
        // Tested at the narrowed width, since evening the lines can move words down to the last
        // one. A smaller size is tried before a short last word is accepted.
        if (IsShortLastWord(LineCount(text, width, size), LastLine(text, width, size))) continue;
        return boxFor(size, width);
    }
    // Whole words matter more than a lone short word on the last line, and more than the usual
    // smallest size: a word wider than the box takes a smaller font rather than being cut in two.
    for (float size = baseSize; size >= smallestSize; size -= 1.0f) {
        if (FitsHeight(text, room, size, box.y) && WidestWord(text, size) <= room) return even(size);
    }
    // A smallest size of 20 gives a floor of 12, so the loop tries 19 down to 12. Height is not
    // checked here, because whole words now come first.
    const float floor = std::max(kSmallestReadable, smallestSize * kLastResortShare);
    for (float size = std::floor(smallestSize) - 1.0f; size >= floor; size -= 1.0f) {
        if (WidestWord(text, size) <= room) return even(size);
    }
    // Even the floor size leaves a word wider than the room, so the text gets that size and the
    // whole box.
    return {floor, box.x};
}

}  // namespace propwash
