#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/LruCache.h"
#include "render/PixelBuffer.h"
#include "render/RenderBackend.h"
#include "render/TextLayoutCache.h"
#include "render/TextSegmentKey.h"

namespace propwash::platform {

// Draws labels into a PixelBuffer: each laid-out segment is rasterised once by SDL_ttf into an
// 8-bit coverage mask, kept by (text, size, bold, italic) in a bounded LRU cache, and blended in
// the label's colour at draw time (so colour changes and fades cost no rasterising).
class SoftwareTextRenderer {
public:
    explicit SoftwareTextRenderer(FontFiles files);

    void Draw(const PixelBuffer& target, std::string_view utf8, PixelRect box, const TextStyle& style);
    TextExtent Measure(std::string_view utf8, float maxWidth, const TextStyle& style);
    void SetFontFiles(FontFiles files);

    std::size_t RasterizedCount() const { return _rasterized; }

    static constexpr std::size_t kMaxMasks = 1024;
    static constexpr std::size_t kMaxMaskBytes = 24u << 20;

private:
    struct CoverageMask {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> coverage;  // 0 (none) .. 255 (full), row-major
    };

    const CoverageMask& MaskFor(const LaidOutSegment& segment);
    CoverageMask Rasterize(const LaidOutSegment& segment);
    static void Blend(const PixelBuffer& target, const CoverageMask& mask, int left, int top, Color color);

    TextLayoutCache _layouts;
    LruCache<TextSegmentKey, CoverageMask, TextSegmentKeyHash> _masks{kMaxMasks, kMaxMaskBytes};
    TextSegmentKey _probe;
    std::size_t _rasterized = 0;
};

}  // namespace propwash::platform
