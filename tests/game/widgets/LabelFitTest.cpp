/*
 * Fits long Cyrillic names into the collection card's name box, then lays each one out again at
 * the fitted size and width to see what would really be drawn. The fit passes when the drawn words
 * equal the words of the name, since a word broken across two lines comes back as two pieces. The
 * width and the smallest readable size are checked as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "game/widgets/LabelFit.h"
#include "render/FontFiles.h"
#include "render/TextLayoutCache.h"
#include "scenes/menu/MenuTemplates.h"

namespace propwash {
namespace {

// Splits at whitespace, so a space and a line break count the same.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The words of each line as the label draws the text at the fitted size in the fitted box.
struct Drawn {
    std::vector<std::string> words;
    int widestLine = 0;
    int height = 0;
};

// Without a layout the result has no words, so the comparison with the name fails instead of
// passing unnoticed.
Drawn Draw(const std::string& text, LabelFit::Fit fit) {
    platform::TextLayoutCache layouts(platform::FontFiles::Default());
    platform::TextStyle style;
    style.fontPx = fit.fontSize;
    style.wrap = true;
    const platform::LaidOutText* layout = layouts.Layout(text, fit.width, style);
    Drawn drawn;
    if (!layout) return drawn;
    std::vector<std::string> lines(layout->lineWidths.size());
    // Segments of one line are joined before splitting, so a word made of several segments stays
    // whole and only a line break can part it.
    for (const platform::LaidOutSegment& segment : layout->segments) lines[static_cast<std::size_t>(segment.line)] += segment.text;
    for (const std::string& line : lines)
        for (const std::string& word : Words(line)) drawn.words.push_back(word);
    for (int width : layout->lineWidths) drawn.widestLine = std::max(drawn.widestLine, width);
    drawn.height = layout->height;
    return drawn;
}

TEST(LabelFit, LongNamesOnACollectionCardBreakOnlyBetweenWords) {
    LabelFit fit;
    const platform::Vector2 box = MenuTemplates::kCollectionName;
    const std::vector<std::string> names{
        "Мессершмитт Bf 109 G «Полярный»",
        "Бомбардировщик-торпедоносец Савойя-Маркетти",
        "Высокоскоростной разведчик дальнего действия",
        // One word wider than the card at the usual sizes: a smaller font, still whole.
        "Сверхманевренныйистребитель Як",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const LabelFit::Fit fitted =
            fit.FitFor(name, box, MenuTemplates::kCollectionNameSize, MenuTemplates::kCollectionNameSmallest);
        const Drawn drawn = Draw(name, fitted);
        EXPECT_EQ(drawn.words, Words(name)) << "a word was cut at " << fitted.fontSize << " px in " << fitted.width;
        EXPECT_LE(static_cast<float>(drawn.widestLine), fitted.width);
        EXPECT_LE(fitted.width, box.x);
        EXPECT_GE(fitted.fontSize, LabelFit::kSmallestReadable);
    }
}

}  // namespace
}  // namespace propwash
