/*
 * Turns text into blended pixels in a memory buffer. Draw asks the layout cache for the text's
 * segments and positions, fetches a coverage mask for each placed segment and blends it in that
 * segment's colour. MaskFor rasterises only when the mask cache has no entry, so the costly font
 * work is skipped for text seen recently. Measure goes to the same layouts and makes no masks.
 */
#include "render/SoftwareTextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "base/ColorBytes.h"
#include "render/PixelMath.h"
#include "render/PixelSpans.h"

namespace propwash::platform {
namespace {

// An empty text also counts as only spaces, since all_of holds for an empty range.
bool OnlySpaces(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

SoftwareTextRenderer::SoftwareTextRenderer(FontFiles files) : _layouts(std::move(files)) {}

void SoftwareTextRenderer::SetFontFiles(FontFiles files) {
    // The mask key does not include the font file, so masks of the old fonts would otherwise still
    // be found.
    _masks.Clear();
    _layouts.SetFontFiles(std::move(files));
}

SoftwareTextRenderer::CoverageMask SoftwareTextRenderer::Rasterize(const LaidOutSegment& segment) {
    // Counts attempts, including those that end in an empty mask below.
    ++_rasterized;
    CoverageMask mask;
    TTF_Font* font = _layouts.Fonts().Get(segment.style);
    if (!font || OnlySpaces(segment.text)) return mask;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, segment.text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return mask;
    // Blended text comes as white ARGB8888 whose alpha is the glyph coverage; make sure of the format.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!argb) return mask;
    mask.width = argb->w;
    mask.height = argb->h;
    mask.coverage.resize(std::size_t(mask.width) * mask.height);
    for (int y = 0; y < mask.height; ++y) {
        // SDL may pad its rows, so each row is reached by pitch in bytes, while the mask is packed
        // at exactly width bytes per row.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                                 std::size_t(y) * argb->pitch);
        for (int x = 0; x < mask.width; ++x) {
            mask.coverage[std::size_t(y) * mask.width + x] = static_cast<std::uint8_t>(row[x] >> 24);
        }
    }
    SDL_FreeSurface(argb);
    return mask;
}

const SoftwareTextRenderer::CoverageMask& SoftwareTextRenderer::MaskFor(const LaidOutSegment& segment) {
    _probe.Assign(segment);
    if (const CoverageMask* cached = _masks.Find(_probe)) return *cached;
    CoverageMask mask = Rasterize(segment);
    // An empty mask is cached too, at a cost of 1, so blank or failed segments are not tried again
    // at every draw.
    std::size_t bytes = std::max<std::size_t>(1, mask.coverage.size());
    return _masks.Put(_probe, std::move(mask), bytes);
}

void SoftwareTextRenderer::Blend(const PixelBuffer& target, const CoverageMask& mask, int left, int top,
                                 Color color) {
    // Clips to the target. With left = -3 and a mask 10 wide, x0 is 0 and x1 is 7, so each row
    // starts at mask column 3 and covers 7 pixels.
    int x0 = std::max(left, 0), x1 = std::min(left + mask.width, target.width);
    int y0 = std::max(top, 0), y1 = std::min(top + mask.height, target.height);
    if (x0 >= x1 || y0 >= y1) return;
    std::uint32_t alpha = ColorChannelToByte(color.a);
    // The colour channels are multiplied by alpha once here, so the span blend only has to scale
    // this one premultiplied value by coverage.
    std::uint32_t full = (alpha << 24) | (PixelMath::Mul255(ColorChannelToByte(color.r), alpha) << 16) |
                         (PixelMath::Mul255(ColorChannelToByte(color.g), alpha) << 8) |
                         PixelMath::Mul255(ColorChannelToByte(color.b), alpha);
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* coverage = mask.coverage.data() + std::size_t(y - top) * mask.width + (x0 - left);
        PixelSpans::BlendCoverage(target.Row(y) + x0, coverage, x1 - x0, full);
    }
}

void SoftwareTextRenderer::Draw(const PixelBuffer& target, std::string_view utf8, PixelRect box,
                                const TextStyle& style) {
    const LaidOutText* layout = _layouts.Layout(utf8, box.w, style);
    // Written as a negated comparison so that a NaN alpha also draws nothing.
    if (!layout || !(style.color.a > 0.0f)) return;
    _layouts.Place(*layout, box, style, [&](const PlacedTextSegment& placed) {
        const CoverageMask& mask = MaskFor(*placed.segment);
        if (mask.width > 0) Blend(target, mask, placed.x, placed.y, placed.color);
    });
}

TextExtent SoftwareTextRenderer::Measure(std::string_view utf8, float maxWidth, const TextStyle& style) {
    return _layouts.Measure(utf8, maxWidth, style);
}

}  // namespace propwash::platform
