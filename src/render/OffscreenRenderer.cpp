/*
 * Renders frames into a surface in ordinary memory, from which they can be written as PNG or read
 * back pixel by pixel. Create makes the surface and the constructor points the software canvas at
 * its pixels, so the drawing calls pass straight on to the canvas. BeginFrame and EndFrame bracket
 * a frame, and the two flags they set tell SavePng whether there is a whole picture to write.
 */
#include "render/OffscreenRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include "shared/Log.h"

namespace propwash::platform {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::Create(int width, int height, FontFiles fonts) {
    if (width <= 0 || height <= 0) {
        Log::Error("offscreen renderer: bad size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!surface) {
        Log::Error(std::string("offscreen renderer: cannot make the frame surface: ") + SDL_GetError());
        return nullptr;
    }
    // The new object owns the surface from here on; std::make_unique could not reach the private
    // constructor.
    return std::unique_ptr<OffscreenRenderer>(new OffscreenRenderer(surface, std::move(fonts)));
}

// SDL gives the pitch in bytes while PixelBuffer counts pixels, hence the division by 4: a 400
// byte pitch becomes 100.
OffscreenRenderer::OffscreenRenderer(SDL_Surface* surface, FontFiles fonts)
    : _surface(surface), _canvas(std::move(fonts)), _width(surface->w), _height(surface->h) {
    // A surface made by SDL_CreateRGBSurfaceWithFormat needs no locking: its pixels stay put.
    _canvas.SetTarget(PixelBuffer{static_cast<std::uint32_t*>(surface->pixels), _width, _height, surface->pitch / 4});
}

OffscreenRenderer::~OffscreenRenderer() { SDL_FreeSurface(_surface); }

void OffscreenRenderer::SetFontFiles(FontFiles fonts) { _canvas.SetFontFiles(std::move(fonts)); }

void OffscreenRenderer::BeginFrame(Color clear) {
    _inFrame = true;
    _canvas.Clear(clear);
}

void OffscreenRenderer::DrawSprite(const Sprite& sprite, PixelRect dst, float rotationDegrees, bool flipX,
                                   Color tint) {
    _canvas.DrawSprite(sprite, dst, rotationDegrees, flipX, tint);
}

void OffscreenRenderer::FillRect(PixelRect dst, Color color) { _canvas.FillRect(dst, color); }

void OffscreenRenderer::DrawText(std::string_view utf8, PixelRect box, const TextStyle& style) {
    _canvas.DrawText(utf8, box, style);
}

TextExtent OffscreenRenderer::MeasureText(std::string_view utf8, float maxWidth, const TextStyle& style) {
    return _canvas.MeasureText(utf8, maxWidth, style);
}

void OffscreenRenderer::SetClip(std::optional<PixelRect> clip) { _canvas.SetClip(clip); }

void OffscreenRenderer::EndFrame() {
    _canvas.EndFrame();
    _inFrame = false;
    _hasFrame = true;
}

bool OffscreenRenderer::SavePng(const std::string& path) {
    // _hasFrame stays set after the first EndFrame, so _inFrame is what blocks a half-drawn later
    // frame.
    if (_inFrame || !_hasFrame) {
        Log::Warning("cannot save '" + path + "': no finished frame to save");
        return false;
    }
    if (IMG_SavePNG(_surface, path.c_str()) != 0) {
        Log::Error("cannot save '" + path + "': " + IMG_GetError());
        return false;
    }
    return true;
}

std::uint32_t OffscreenRenderer::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    // The pitch is in bytes, so the row is located through a byte pointer before it is read as
    // 32-bit pixels.
    const auto* row = static_cast<const std::uint8_t*>(_surface->pixels) + std::size_t(y) * _surface->pitch;
    Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(value, _surface->format, &r, &g, &b);
    // The surface stores no alpha, so 255 fills the low byte: red 0x12, green 0x34, blue 0x56 give
    // 0x123456FF.
    return (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8) | 0xffu;
}

}  // namespace propwash::platform
