/*
 * Breaks styled runs into lines and gives each piece of text its pixel position. SplitIntoAtoms
 * cuts the runs into words, spaces and newlines; LineBreaker groups these into lines, asking the
 * measurer for widths; Layout then stacks the lines and merges neighbouring atoms of one style
 * into segments. Until that last step the text is held as views into the caller's runs, and a run
 * index leads back to the style.
 */
#include "render/TextLayouter.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace propwash::platform {
namespace {

enum class AtomKind { Word, Space, Newline };

// A piece of one run: part of a word, a stretch of spaces, or one line break.
struct Atom {
    // Points into the run's string, so the runs must stay alive and unchanged until Layout has
    // copied the text into segments.
    std::string_view text;
    int run = 0;
    AtomKind kind = AtomKind::Word;
};

struct PlacedAtom {
    std::string_view text;
    int run = 0;
    int x = 0;
};

struct Line {
    std::vector<PlacedAtom> atoms;
    int width = 0;
    int emptyRun = 0;  // whose font gives an empty line its height
};

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// An atom never crosses a run, so a word whose style changes midway yields several Word atoms in a
// row, which Run joins again. Carriage returns are dropped: "a\r\nb" gives a word, a newline and a
// word.
std::vector<Atom> SplitIntoAtoms(const std::vector<TextRun>& runs) {
    std::vector<Atom> atoms;
    for (int run = 0; run < static_cast<int>(runs.size()); ++run) {
        std::string_view text = runs[run].text;
        std::size_t i = 0;
        while (i < text.size()) {
            if (text[i] == '\r') {
                ++i;
                continue;
            }
            if (text[i] == '\n') {
                atoms.push_back({text.substr(i, 1), run, AtomKind::Newline});
                ++i;
                continue;
            }
            bool space = IsSpace(text[i]);
            std::size_t end = i;
            while (end < text.size() && text[end] != '\n' && text[end] != '\r' && IsSpace(text[end]) == space) ++end;
            atoms.push_back({text.substr(i, end - i), run, space ? AtomKind::Space : AtomKind::Word});
            i = end;
        }
    }
    return atoms;
}

// UTF-8 continuation bytes have the top bits 10, so a two-byte character gives 2. The result is at
// least 1 even on malformed text, which keeps the loops that step by it moving.
std::size_t CodepointLength(std::string_view text, std::size_t at) {
    std::size_t length = 1;
    while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) ++length;
    return length;
}

class LineBreaker {
public:
    LineBreaker(const std::vector<TextRun>& runs, TextMeasurer& measurer, int maxWidth, bool wrap)
        : _runs(runs), _measurer(measurer), _maxWidth(maxWidth), _wrap(wrap) {}

    std::vector<Line> Run() {
        std::vector<Atom> atoms = SplitIntoAtoms(_runs);
        std::size_t i = 0;
        while (i < atoms.size()) {
            if (atoms[i].kind == AtomKind::Space) {
                _pendingSpaces.push_back(atoms[i++]);
            } else if (atoms[i].kind == AtomKind::Newline) {
                EndParagraph(atoms[i++].run);
            } else {
                std::size_t end = i;
                while (end < atoms.size() && atoms[end].kind == AtomKind::Word) ++end;
                AddWord(std::vector<Atom>(atoms.begin() + i, atoms.begin() + end));
                i = end;
            }
        }
        // The last line has no newline to close it. Text ending in "\n" therefore gets a further
        // empty line, and spaces still pending here are dropped.
        if (!atoms.empty()) FinishLine();
        return std::move(_lines);
    }

private:
    int Width(std::string_view text, int run) { return _measurer.Width(text, _runs[run].style); }

    int WidthOf(const std::vector<Atom>& atoms) {
        int width = 0;
        for (const Atom& atom : atoms) width += Width(atom.text, atom.run);
        return width;
    }

    bool Fits(int width) const { return !_wrap || _current.width + width <= _maxWidth; }

    // Takes one whole word, possibly in several styles, and decides between this line and the
    // next. With 10-pixel characters and a limit of 50, "ab cde" needs 20 + 10 + 30 = 60, so "cde"
    // starts a new line and the space disappears.
    void AddWord(const std::vector<Atom>& parts) {
        int wordWidth = WidthOf(parts);
        bool lineEmpty = _current.atoms.empty();
        if (!lineEmpty || _paragraphStart) {
            int spacesWidth = WidthOf(_pendingSpaces);
            if (!lineEmpty && !Fits(spacesWidth + wordWidth)) {
                BreakLine();
            } else {
                for (const Atom& space : _pendingSpaces) Place(space.text, space.run);
            }
        }
        _pendingSpaces.clear();
        _paragraphStart = false;
        // Asked again because the line may have changed above: it is now empty after a break, or
        // wider by the spaces just placed.
        if (Fits(wordWidth)) {
            for (const Atom& part : parts) Place(part.text, part.run);
        } else {
            PlaceBrokenWord(parts);
        }
    }

    // A word wider than what is left of the line: as many characters as fit on each line.
    void PlaceBrokenWord(const std::vector<Atom>& parts) {
        for (const Atom& part : parts) {
            std::string_view rest = part.text;
            while (!rest.empty()) {
                int available = _maxWidth - _current.width;
                if (Width(rest, part.run) <= available) {
                    Place(rest, part.run);
                    break;
                }
                std::size_t fit = FittingPrefix(rest, part.run, available);
                // A started line is closed and the text tried again on a fresh one. On an empty
                // line one character is placed even if it is too wide; otherwise a box narrower
                // than a glyph would loop forever.
                if (fit == 0 && !_current.atoms.empty()) {
                    BreakLine();
                    continue;
                }
                if (fit == 0) fit = CodepointLength(rest, 0);
                Place(rest.substr(0, fit), part.run);
                rest.remove_prefix(fit);
                // The line holding the word's last piece stays open, so the next part or word
                // continues on it. With 10-pixel characters and a limit of 30, "abcdefg" becomes
                // "abc", "def" and an open "g".
                if (!rest.empty()) BreakLine();
            }
        }
    }

    // Bytes of the longest whole-character prefix no wider than available pixels.
    std::size_t FittingPrefix(std::string_view text, int run, int available) {
        std::vector<std::size_t> ends;
        for (std::size_t at = 0; at < text.size(); at += CodepointLength(text, at)) {
            ends.push_back(at + CodepointLength(text, at));
        }
        std::size_t low = 0, high = ends.size();  // answer is ends[k - 1] for the largest fitting k
        while (low < high) {
            // Rounded up so that low advances when the two bounds are neighbours. For five
            // 10-pixel characters and 34 available, 3 fits (30), then 4 does not (40), leaving 3.
            // The search relies on longer prefixes not being narrower.
            std::size_t mid = (low + high + 1) / 2;
            if (Width(text.substr(0, ends[mid - 1]), run) <= available) {
                low = mid;
            } else {
                high = mid - 1;
            }
        }
        return low == 0 ? 0 : ends[low - 1];
    }

    void Place(std::string_view text, int run) {
        _current.atoms.push_back({text, run, _current.width});
        _current.width += Width(text, run);
    }

    void EndParagraph(int run) {
        _pendingSpaces.clear();
        // Also inherited by the following line through FinishLine, so an empty line after the
        // final newline takes its height from that newline's font.
        _current.emptyRun = run;
        FinishLine();
        _paragraphStart = true;
    }

    void BreakLine() {
        _pendingSpaces.clear();
        FinishLine();
    }

    void FinishLine() {
        _lines.push_back(std::move(_current));
        // Moving from a Line leaves its integer width as it was, so the reset is what starts the
        // next line at x = 0.
        _current = Line{};
        _current.emptyRun = _lines.back().emptyRun;
    }

    const std::vector<TextRun>& _runs;
    TextMeasurer& _measurer;
    int _maxWidth;
    bool _wrap;
    std::vector<Line> _lines;
    Line _current;
    std::vector<Atom> _pendingSpaces;
    bool _paragraphStart = true;
};

struct LineMetrics {
    int ascent = 0;
    int descent = 0;
    int lineSkip = 0;
};

// Ascent and descent are maximised separately, since the tallest font need not reach lowest. Fonts
// with ascent 20, height 26 and ascent 30, height 38 give ascent 30 and descent 8.
LineMetrics MeasureLine(const Line& line, const std::vector<TextRun>& runs, TextMeasurer& measurer) {
    LineMetrics metrics;
    auto include = [&](int run) {
        FontMetrics font = measurer.Metrics(runs[run].style);
        metrics.ascent = std::max(metrics.ascent, font.ascent);
        metrics.descent = std::max(metrics.descent, font.height - font.ascent);
        metrics.lineSkip = std::max(metrics.lineSkip, font.lineSkip);
    };
    if (line.atoms.empty()) include(line.emptyRun);
    for (const PlacedAtom& atom : line.atoms) include(atom.run);
    return metrics;
}

}  // namespace

LaidOutText TextLayouter::Layout(const std::vector<TextRun>& runs, TextMeasurer& measurer, int maxWidth, bool wrap) {
    LaidOutText result;
    std::vector<Line> lines = LineBreaker(runs, measurer, maxWidth, wrap).Run();
    int top = 0;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const Line& line = lines[index];
        LineMetrics metrics = MeasureLine(line, runs, measurer);
        // A line's width is pushed after its segments, so the count so far is the index of the
        // line being built, and Place can use it to look up lineWidths.
        int lineNumber = static_cast<int>(result.lineWidths.size());
        for (const PlacedAtom& atom : line.atoms) {
            const TextRunStyle& style = runs[atom.run].style;
            // Atoms on a line sit side by side without gaps, so text of the same style can be
            // appended and keep the first atom's x.
            if (!result.segments.empty() && result.segments.back().line == lineNumber &&
                result.segments.back().style == style) {
                result.segments.back().text.append(atom.text);
                continue;
            }
            // Lowers smaller text onto the shared baseline: with top 40, line ascent 30 and own
            // ascent 20, y is 50 and the baseline is at 70.
            int y = top + metrics.ascent - measurer.Metrics(style).ascent;
            result.segments.push_back(LaidOutSegment{std::string(atom.text), style, lineNumber, atom.x, y});
        }
        result.lineWidths.push_back(line.width);
        result.width = std::max(result.width, line.width);
        // The block ends at the last line's descent, while lineSkip spaces only the lines before
        // it.
        result.height = top + metrics.ascent + metrics.descent;
        top += metrics.lineSkip;
    }
    return result;
}

}  // namespace propwash::platform
