/*
 * Draws a frame through either of two canvases and returns its pixels in one common form, so a
 * test need not know which canvas it ran on. DrawFrame clears, lets the caller draw, ends the
 * frame and calls Finish; only then does PixelAt have the whole picture to read. Each harness owns
 * its renderer and sets the shared width and height in its constructor. AllHarnesses pairs a name
 * with a factory for each of them.
 */
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "render/OffscreenRenderer.h"
#include "render/SdlCanvas.h"

// One way of drawing a frame into memory and reading its pixels back, so that the same pixel
// checks run on both canvases: the offscreen renderer (software canvas) and the SDL canvas that
// GPU windows use, here on SDL's software renderer.
class CanvasHarness {
public:
    virtual ~CanvasHarness() = default;
    virtual propwash::platform::FrameCanvas& Canvas() = 0;
    virtual std::uint32_t PixelAt(int x, int y) const = 0;  // 0xRRGGBBAA, alpha 255
    virtual void Finish() = 0;
    int Width() const { return width; }
    int Height() const { return height; }

    void DrawFrame(propwash::platform::Color background,
                   const std::function<void(propwash::platform::FrameCanvas&)>& draw) {
        Canvas().Clear(background);
        draw(Canvas());
        Canvas().EndFrame();
        Finish();
    }

protected:
    int width = 0;
    int height = 0;
};

class OffscreenHarness : public CanvasHarness {
public:
    // Create returns null for a size it refuses, so w and h must be positive before the canvas is
    // used.
    OffscreenHarness(int w, int h) : _renderer(propwash::platform::OffscreenRenderer::Create(w, h)) {
        width = w;
        height = h;
    }
    propwash::platform::FrameCanvas& Canvas() override {
        return const_cast<propwash::platform::FrameCanvas&>(_renderer->Canvas());
    }
    std::uint32_t PixelAt(int x, int y) const override { return _renderer->PixelAt(x, y); }
    void Finish() override {}

private:
    std::unique_ptr<propwash::platform::OffscreenRenderer> _renderer;
};

class SdlRendererHarness : public CanvasHarness {
public:
    SdlRendererHarness(int w, int h) {
        width = w;
        height = h;
        _surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        // The software renderer draws straight into the surface, so the surface has to outlive it.
        _renderer = SDL_CreateSoftwareRenderer(_surface);
        _canvas = std::make_unique<propwash::platform::SdlCanvas>(_renderer, propwash::platform::FontFiles::Default());
        _canvas->SetOutputSize(w, h);
    }
    ~SdlRendererHarness() override {
        // The canvas works on the renderer, so it is released by hand before both; left to member
        // destruction it would go last.
        _canvas.reset();
        SDL_DestroyRenderer(_renderer);
        SDL_FreeSurface(_surface);
    }
    propwash::platform::FrameCanvas& Canvas() override { return *_canvas; }
    std::uint32_t PixelAt(int x, int y) const override {
        // Zero differs from the test background, so CountInked would count a position outside the
        // frame as inked.
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        // The pitch is in bytes and may include padding, so the row step is pitch / 4 pixels and
        // not width.
        Uint32 value = static_cast<const Uint32*>(_surface->pixels)[y * (_surface->pitch / 4) + x];
        Uint8 r, g, b;
        SDL_GetRGB(value, _surface->format, &r, &g, &b);
        return (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8) | 0xffu;
    }
    // SDL may still hold draw calls in a batch; without the flush PixelAt could read the surface
    // before they land.
    void Finish() override { SDL_RenderFlush(_renderer); }

private:
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<propwash::platform::SdlCanvas> _canvas;
};

// The name ends up in the test names, so it must be unique and hold only letters, digits and
// underscores.
struct HarnessKind {
    std::string name;
    std::function<std::unique_ptr<CanvasHarness>(int, int)> make;
};

inline std::vector<HarnessKind> AllHarnesses() {
    return {
        {"Software", [](int w, int h) { return std::make_unique<OffscreenHarness>(w, h); }},
        {"SdlRenderer", [](int w, int h) { return std::make_unique<SdlRendererHarness>(w, h); }},
    };
}
