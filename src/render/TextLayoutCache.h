#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "base/LruCache.h"
#include "render/FontCache.h"
#include "render/LaidOutText.h"
#include "render/RenderBackend.h"

namespace propwash::platform {

// One segment of a label, placed in its box: where its picture's top-left corner goes (whole
// output pixels, so glyphs are copied and never resampled) and the colour to draw it in.
struct PlacedTextSegment {
    const LaidOutSegment* segment = nullptr;
    int x = 0;
    int y = 0;
    Color color;
};

// Labels laid out once and kept by (text, size, box width when wrapping, flags), with the fonts
// that measured them. Both text drawers (SDL textures, software masks) lay out through it, so a
// label breaks into the same lines on every renderer.
class TextLayoutCache {
public:
    explicit TextLayoutCache(FontFiles files);

    // nullptr when there is nothing to draw (empty text, no size).
    const LaidOutText* Layout(std::string_view utf8, float boxWidth, const TextStyle& style);
    TextExtent Measure(std::string_view utf8, float maxWidth, const TextStyle& style);

    // Calls draw(const PlacedTextSegment&) for each segment that is not fully transparent.
    template <typename Draw>
    void Place(const LaidOutText& layout, PixelRect box, const TextStyle& style, Draw&& draw) const;

    FontCache& Fonts() { return _fonts; }
    void SetFontFiles(FontFiles files);

    static int ToFontPx(float px);
    static constexpr std::size_t kMaxLayouts = 512;

private:
    struct LayoutKey {
        std::string text;
        int fontPx;
        int wrapWidth;  // box width when wrapping, else -1
        float tagSizeScale;
        bool richText;
        friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
    };
    struct LayoutKeyHash {
        std::size_t operator()(const LayoutKey& key) const;
    };

    static float HorizontalOffset(float room, int used, TextAlign align);
    static float VerticalOffset(float room, int used, TextVerticalAlign align);

    FontCache _fonts;
    LruCache<LayoutKey, LaidOutText, LayoutKeyHash> _layouts{kMaxLayouts, kMaxLayouts};
    LayoutKey _probe;  // reused so that a cache hit allocates nothing
};

template <typename Draw>
void TextLayoutCache::Place(const LaidOutText& layout, PixelRect box, const TextStyle& style, Draw&& draw) const {
    float top = box.y + VerticalOffset(box.h, layout.height, style.verticalAlign);
    for (const LaidOutSegment& segment : layout.segments) {
        Color color = style.color;
        if (segment.style.color) {
            // A tag sets the colour; the label's own alpha still fades the tagged text with it.
            color = Color{segment.style.color->r, segment.style.color->g, segment.style.color->b,
                          segment.style.color->a * style.color.a};
        }
        if (!(color.a * 255.0f >= 0.5f)) continue;
        float left = box.x + HorizontalOffset(box.w, layout.lineWidths[segment.line], style.align);
        draw(PlacedTextSegment{&segment, static_cast<int>(std::lround(left + segment.x)),
                               static_cast<int>(std::lround(top + segment.y)), color});
    }
}

}  // namespace propwash::platform
