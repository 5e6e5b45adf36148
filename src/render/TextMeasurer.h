#pragma once

#include <string_view>

#include "render/TextRun.h"

namespace propwash::platform {

// Vertical measures of one font, in output pixels.
struct FontMetrics {
    int ascent = 0;    // baseline to the top of the tallest glyph
    int height = 0;    // height of a rendered line of this font
    int lineSkip = 0;  // baseline-to-baseline distance of consecutive lines
};

// What text layout needs to know about fonts: the SDL_ttf font cache answers it for the renderers,
// a fixed-width fake answers it in tests.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Advance width of the text in pixels when drawn in the style.
    virtual int Width(std::string_view utf8, const TextRunStyle& style) = 0;
    virtual FontMetrics Metrics(const TextRunStyle& style) = 0;
};

}  // namespace propwash::platform
