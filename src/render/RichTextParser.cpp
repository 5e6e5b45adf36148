/*
 * Turns label markup into runs of characters that share one style. Parse hands the text to a
 * one-use Parser, whose Run offers whatever stands between '<' and the next '>' to ApplyTag. An
 * accepted tag changes the open-tag state and vanishes; a refused one goes out as ordinary
 * characters. Append works out the current style for each character and opens a new run when it
 * differs from the last run's. Bold and italic are depth counters, colours and sizes are stacks,
 * so closing a tag brings back the enclosing value.
 */
#include "render/RichTextParser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/FloatChars.h"

namespace propwash::platform {
namespace {

// Names in the table must be lower case, because ParseColor lowers just the word it looks up.
// Values are 0xRRGGBBAA.
struct NamedColor {
    std::string_view name;
    std::uint32_t rgba;
};

// The colour names labels may use, with the values players know from common engines' rich text.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"aqua", 0x00ffffff},     {"black", 0x000000ff},  {"blue", 0x0000ffff},      {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},     {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},
    {"grey", 0x808080ff},     {"gray", 0x808080ff},   {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff},  {"maroon", 0x800000ff}, {"navy", 0x000080ff},      {"olive", 0x808000ff},
    {"orange", 0xffa500ff},   {"purple", 0x800080ff}, {"red", 0xff0000ff},       {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff},     {"white", 0xffffffff},  {"yellow", 0xffff00ff},
}};

Color FromRgba(std::uint32_t rgba) {
    return Color{((rgba >> 24) & 0xff) / 255.0f, ((rgba >> 16) & 0xff) / 255.0f, ((rgba >> 8) & 0xff) / 255.0f,
                 (rgba & 0xff) / 255.0f};
}

std::optional<std::uint32_t> ParseHex(std::string_view digits) {
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // from_chars stops without an error at the first character that is no hex digit, so "12xz56"
    // would pass as 0x12; comparing the end pointer rejects it.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::string ToLower(std::string_view text) {
    std::string lower(text);
    // Touches ASCII letters alone, so the result does not depend on the locale and UTF-8 bytes
    // pass unchanged.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lower;
}

// A tag value may be written bare or in double quotes: <color="red">.
std::string_view Unquote(std::string_view value) {
    // A lone quote mark is both front and back; the length test keeps it from counting as a pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
    return value;
}

// The whole value must be one finite number above zero. "20px", "+20" and "0" give nullopt, which
// leaves the tag visible as text.
std::optional<float> ParseSize(std::string_view value) {
    value = Unquote(value);
    if (value.empty() || value.front() == '-' || value.front() == '+') return std::nullopt;
    float size = 0;
    auto [end, error] = FromChars(value.data(), value.data() + value.size(), size);
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(size) || size <= 0) {
        return std::nullopt;
    }
    return size;
}

// Walks the text once, keeping the open tags and emitting runs whenever the style changes.
class Parser {
public:
    Parser(const TextRunStyle& base, float sizeScale) : _base(base), _sizeScale(sizeScale) {}

    // Moves the runs out at the end, so a Parser serves one text.
    std::vector<TextRun> Run(std::string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            if (text[i] == '<') {
                std::size_t close = text.find('>', i + 1);
                if (close != std::string_view::npos && ApplyTag(text.substr(i + 1, close - i - 1))) {
                    i = close + 1;
                    continue;
                }
            }
            // After a refused tag just the '<' is emitted and the scan resumes at the next
            // character. In "<<b>x" the first try sees "<b" and fails, the second sees "b" and
            // turns bold on.
            Append(text[i]);
            ++i;
        }
        return std::move(_runs);
    }

private:
    // Matches tag names exactly, so "<B>" and "<b >" stay text. Returning false must leave the
    // state as it was, since Run then shows the tag.
    bool ApplyTag(std::string_view tag) {
        if (tag == "b") return ++_bold, true;
        if (tag == "i") return ++_italic, true;
        if (tag == "/b") return Close(_bold);
        if (tag == "/i") return Close(_italic);
        if (tag == "/color") return Pop(_colors);
        if (tag == "/size") return Pop(_sizes);
        if (tag.starts_with("color=")) {
            auto color = RichTextParser::ParseColor(Unquote(tag.substr(6)));
            if (!color) return false;
            _colors.push_back(*color);
            return true;
        }
        if (tag.starts_with("size=")) {
            auto size = ParseSize(tag.substr(5));
            if (!size) return false;
            // Whole pixels, at least 1: size 30 at scale 0.5 gives 15, and size 1 at scale 0.25
            // rounds to 0 and is raised to 1.
            _sizes.push_back(std::max(1, static_cast<int>(std::lround(*size * _sizeScale))));
            return true;
        }
        return false;
    }

    // The four kinds of tag are tracked apart, so they may overlap: in <b><i></b></i> both closing
    // tags find their partner.
    static bool Close(int& depth) {
        if (depth == 0) return false;
        --depth;
        return true;
    }

    template <typename T>
    static bool Pop(std::vector<T>& stack) {
        if (stack.empty()) return false;
        stack.pop_back();
        return true;
    }

    TextRunStyle Current() const {
        TextRunStyle style = _base;
        // Tags can add bold to the base style but not remove it: in a bold label </b> with no <b>
        // open is literal text.
        style.bold = _base.bold || _bold > 0;
        style.italic = _base.italic || _italic > 0;
        if (!_colors.empty()) style.color = _colors.back();
        if (!_sizes.empty()) style.fontPx = _sizes.back();
        return style;
    }

    void Append(char c) {
        TextRunStyle style = Current();
        // A run is made when a character arrives, so tags with nothing between them leave no empty
        // run, and a tag that changes nothing does not split one. Working byte by byte cannot cut
        // a UTF-8 character, because tags start and end on ASCII bytes.
        if (_runs.empty() || !(_runs.back().style == style)) _runs.push_back(TextRun{{}, style});
        _runs.back().text.push_back(c);
    }

    TextRunStyle _base;
    float _sizeScale;
    int _bold = 0;
    int _italic = 0;
    std::vector<Color> _colors;
    std::vector<int> _sizes;
    std::vector<TextRun> _runs;
};

}  // namespace

std::vector<TextRun> RichTextParser::Parse(std::string_view text, const TextRunStyle& base, float sizeScale) {
    return Parser(base, sizeScale).Run(text);
}

std::vector<TextRun> RichTextParser::Plain(std::string_view text, const TextRunStyle& base) {
    // Empty text gives no runs at all, the same as Parse.
    if (text.empty()) return {};
    return {TextRun{std::string(text), base}};
}

std::optional<Color> RichTextParser::ParseColor(std::string_view value) {
    if (value.starts_with('#')) {
        std::string_view digits = value.substr(1);
        if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
        auto parsed = ParseHex(digits);
        if (!parsed) return std::nullopt;
        // Six digits get full alpha appended: "#FF8000" parses to 0xFF8000 and becomes 0xFF8000FF.
        return FromRgba(digits.size() == 6 ? (*parsed << 8) | 0xff : *parsed);
    }
    std::string lower = ToLower(value);
    for (const NamedColor& named : kNamedColors) {
        if (named.name == lower) return FromRgba(named.rgba);
    }
    return std::nullopt;
}

}  // namespace propwash::platform
