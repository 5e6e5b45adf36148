#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/FontFiles.h"
#include "render/RenderBackend.h"
#include "render/SoftwareCanvas.h"

struct SDL_Surface;

namespace propwash::platform {

// Draws into an RGB888 SDL surface in memory (with the software canvas) and saves frames as PNG.
// Needs no display and no SDL video initialisation; a software window shows the same pixels.
class OffscreenRenderer : public RenderBackend {
public:
    // nullptr (with a log line) when the surface or the renderer cannot be made.
    static std::unique_ptr<OffscreenRenderer> Create(int width, int height, FontFiles fonts = FontFiles::Default());
    ~OffscreenRenderer() override;
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    int Width() const override { return _width; }
    int Height() const override { return _height; }

    void BeginFrame(Color clear) override;
    void DrawSprite(const Sprite& sprite, PixelRect dst, float rotationDegrees, bool flipX, Color tint) override;
    void FillRect(PixelRect dst, Color color) override;
    void DrawText(std::string_view utf8, PixelRect box, const TextStyle& style) override;
    TextExtent MeasureText(std::string_view utf8, float maxWidth, const TextStyle& style) override;
    void SetClip(std::optional<PixelRect> clip) override;
    void EndFrame() override;
    // Saves the last finished frame; refuses while a frame is being drawn.
    bool SavePng(const std::string& path) override;

    // The finished frame's pixel at (x, y) as 0xRRGGBBAA (alpha always 255); 0 outside the frame.
    std::uint32_t PixelAt(int x, int y) const;
    void SetFontFiles(FontFiles fonts);
    const FrameCanvas& Canvas() const { return _canvas; }

private:
    OffscreenRenderer(SDL_Surface* surface, FontFiles fonts);

    SDL_Surface* _surface;
    SoftwareCanvas _canvas;
    int _width;
    int _height;
    bool _inFrame = false;
    bool _hasFrame = false;
};

}  // namespace propwash::platform
