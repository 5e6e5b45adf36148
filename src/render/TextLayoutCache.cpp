/*
 * Turns a label and its style into measured lines, reusing an earlier result when one matches.
 * Layout normalises the request into _probe, looks that key up and, on a miss, parses the text
 * into runs and breaks them with _fonts. Measure takes the same path, so measuring and then
 * drawing at the same width lays out once. Alignment stays out of the key, because the offsets are
 * worked out at placement.
 */
#include "render/TextLayoutCache.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "render/RichTextParser.h"
#include "render/TextLayouter.h"

namespace propwash::platform {

std::size_t TextLayoutCache::LayoutKeyHash::operator()(const LayoutKey& key) const {
    std::size_t hash = std::hash<std::string>()(key.text);
    auto combine = [&hash](std::size_t value) { hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2); };
    combine(std::hash<int>()(key.fontPx));
    combine(std::hash<int>()(key.wrapWidth));
    combine(std::hash<float>()(key.tagSizeScale));
    combine(key.richText ? 1 : 0);
    return hash;
}

TextLayoutCache::TextLayoutCache(FontFiles files) : _fonts(std::move(files)) {}

void TextLayoutCache::SetFontFiles(FontFiles files) {
    // Stored layouts hold widths measured with the old fonts, so they go when the fonts do.
    _layouts.Clear();
    _fonts.SetFontFiles(std::move(files));
}

int TextLayoutCache::ToFontPx(float px) {
    // Written as a negated test so that NaN also becomes 0, which Layout treats as no size.
    if (!(px > 0.0f)) return 0;
    return static_cast<int>(std::lround(std::min(px, static_cast<float>(FontCache::kMaxFontPx))));
}

float TextLayoutCache::HorizontalOffset(float room, int used, TextAlign align) {
    switch (align) {
        case TextAlign::Left: return 0.0f;
        // Text larger than its box gets a negative offset: room 100 and used 140 give -20, an
        // equal overhang on both sides.
        case TextAlign::Center: return (room - used) * 0.5f;
        case TextAlign::Right: return room - used;
    }
    return 0.0f;
}

float TextLayoutCache::VerticalOffset(float room, int used, TextVerticalAlign align) {
    switch (align) {
        case TextVerticalAlign::Top: return 0.0f;
        case TextVerticalAlign::Middle: return (room - used) * 0.5f;
        case TextVerticalAlign::Bottom: return room - used;
    }
    return 0.0f;
}

const LaidOutText* TextLayoutCache::Layout(std::string_view utf8, float boxWidth, const TextStyle& style) {
    int fontPx = ToFontPx(style.fontPx);
    if (utf8.empty() || fontPx <= 0 || !std::isfinite(boxWidth)) return nullptr;
    _probe.text.assign(utf8);
    _probe.fontPx = fontPx;
    _probe.wrapWidth = style.wrap ? std::max(0, static_cast<int>(std::floor(boxWidth))) : -1;
    // Plain labels share scale 1, so a differing tagSizeScale cannot split their entries. A NaN in
    // the key would never compare equal to itself.
    _probe.tagSizeScale = style.richText && std::isfinite(style.tagSizeScale) ? style.tagSizeScale : 1.0f;
    _probe.richText = style.richText;
    if (const LaidOutText* cached = _layouts.Find(_probe)) return cached;

    TextRunStyle base;
    base.fontPx = fontPx;
    std::vector<TextRun> runs = style.richText ? RichTextParser::Parse(utf8, base, _probe.tagSizeScale)
                                               : RichTextParser::Plain(utf8, base);
    return &_layouts.Put(_probe, TextLayouter::Layout(runs, _fonts, _probe.wrapWidth, style.wrap));
}

TextExtent TextLayoutCache::Measure(std::string_view utf8, float maxWidth, const TextStyle& style) {
    const LaidOutText* layout = Layout(utf8, std::isfinite(maxWidth) ? maxWidth : 0.0f, style);
    if (!layout) return {};
    return TextExtent{static_cast<float>(layout->width), static_cast<float>(layout->height)};
}

}  // namespace propwash::platform
