#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/FontFiles.h"
#include "platform/RenderBackend.h"
#include "platform/SdlCanvas.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace propwash::platform {

// Draws with SDL's software renderer into an RGB888 surface in memory and saves frames as PNG.
// Needs no display and no SDL video initialisation; the pixels match what a window shows.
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
    void EndFrame() override;
    // Saves the last finished frame; refuses while a frame is being drawn.
    bool SavePng(const std::string& path) override;

    // The finished frame's pixel at (x, y) as 0xRRGGBBAA (alpha always 255); 0 outside the frame.
    std::uint32_t PixelAt(int x, int y) const;
    void SetFontFiles(FontFiles fonts);
    const SdlCanvas& Canvas() const { return *_canvas; }

private:
    OffscreenRenderer(SDL_Surface* surface, SDL_Renderer* renderer, FontFiles fonts);

    SDL_Surface* _surface;
    SDL_Renderer* _renderer;
    std::unique_ptr<SdlCanvas> _canvas;  // destroyed before the renderer it draws with
    int _width;
    int _height;
    bool _inFrame = false;
    bool _hasFrame = false;
};

}  // namespace propwash::platform
