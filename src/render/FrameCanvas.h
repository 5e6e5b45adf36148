#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "render/FontFiles.h"
#include "render/RenderBackend.h"

namespace propwash::platform {

// The drawing half of a renderer, in output pixels: SdlCanvas draws through an SDL renderer (GPU
// windows), SoftwareCanvas straight into 32-bit pixels in memory (offscreen frames and software
// windows). Both lay text out the same way and give the same geometry.
class FrameCanvas {
public:
    virtual ~FrameCanvas() = default;

    virtual void Clear(Color color) = 0;
    virtual void DrawSprite(const Sprite& sprite, PixelRect dst, float rotationDegrees, bool flipX, Color tint) = 0;
    virtual void FillRect(PixelRect dst, Color color) = 0;
    virtual void DrawText(std::string_view utf8, PixelRect box, const TextStyle& style) = 0;
    virtual TextExtent MeasureText(std::string_view utf8, float maxWidth, const TextStyle& style) = 0;
    // Drawing after this stays inside clip (output pixels); nullopt: the whole output.
    virtual void SetClip(std::optional<PixelRect> clip) = 0;
    // Finishes the frame's drawing and ages the caches.
    virtual void EndFrame() = 0;
    virtual void SetFontFiles(FontFiles fonts) = 0;

    // Cache counters: tests check that redrawing a frame neither uploads nor rasterises again.
    virtual std::size_t SpriteUploadCount() const = 0;
    virtual std::size_t TextRasterizedCount() const = 0;
};

}  // namespace propwash::platform
