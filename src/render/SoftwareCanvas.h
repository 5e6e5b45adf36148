#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "render/FrameCanvas.h"
#include "render/PixelBuffer.h"
#include "render/PixelMath.h"
#include "render/PremultipliedImage.h"
#include "render/SoftwareTextRenderer.h"
#include "render/SpriteImageCache.h"

namespace propwash::platform {

// Draws straight into 32-bit pixels in memory with integer blending: sprites resampled once to
// their drawn size and copied (upright) or sampled bilinearly (turned, with smooth edges), filled
// rectangles, and cached text masks. It is several times faster than SDL's software renderer for
// the same frame, which is why offscreen frames and software windows use it.
class SoftwareCanvas : public FrameCanvas {
public:
    explicit SoftwareCanvas(FontFiles fonts);

    // Where the next drawing goes (unclipped); the memory must outlive its use.
    void SetTarget(const PixelBuffer& target);
    const PixelBuffer& Target() const { return _whole; }

    void Clear(Color color) override;
    void DrawSprite(const Sprite& sprite, PixelRect dst, float rotationDegrees, bool flipX, Color tint) override;
    void FillRect(PixelRect dst, Color color) override;
    void DrawText(std::string_view utf8, PixelRect box, const TextStyle& style) override;
    TextExtent MeasureText(std::string_view utf8, float maxWidth, const TextStyle& style) override;
    void SetClip(std::optional<PixelRect> clip) override;
    void EndFrame() override;
    void SetFontFiles(FontFiles fonts) override;

    std::size_t SpriteUploadCount() const override { return _sprites.UploadCount(); }
    std::size_t TextRasterizedCount() const override { return _text.RasterizedCount(); }

private:
    void CopyUpright(const PremultipliedImage& image, int left, int top, bool flipX, const PixelMath::Tint& tint);
    void SampleTurned(const PremultipliedImage& image, PixelRect dst, float radians, bool flipX,
                      const PixelMath::Tint& tint);

    // The clip's part of the target, where every draw goes, shifted by the clip's corner.
    PixelRect Shifted(PixelRect rect) const;

    PixelBuffer _whole;
    PixelBuffer _target;
    int _clipLeft = 0;
    int _clipTop = 0;
    std::vector<std::uint32_t> _mirrored;  // one flipped row of a picture
    SpriteImageCache _sprites;
    SoftwareTextRenderer _text;
};

}  // namespace propwash::platform
