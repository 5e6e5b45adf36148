/*
 * Draws frames through an SDL renderer: sprites by way of a texture cache, labels by way of a text
 * renderer, clears and rectangles directly. Boxes with non-finite numbers are dropped before they
 * are drawn, and sprites outside the output are dropped before their texture is looked up. That
 * second test relies on the stored output size, which the owner has to keep current through
 * SetOutputSize.
 */
#include "render/SdlCanvas.h"

#include <SDL.h>

#include <cmath>

#include "base/ColorBytes.h"

namespace propwash::platform {
namespace {

Uint8 ToByte(float channel) { return ColorChannelToByte(channel); }

bool IsUsable(PixelRect rect) {
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.w) && std::isfinite(rect.h) &&
           rect.w > 0 && rect.h > 0;
}

}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, FontFiles fonts)
    : _renderer(renderer), _sprites(renderer), _text(renderer, std::move(fonts)) {
    SDL_GetRendererOutputSize(renderer, &_outputWidth, &_outputHeight);
}

void SdlCanvas::SetOutputSize(int width, int height) {
    _outputWidth = width;
    _outputHeight = height;
}

void SdlCanvas::SetFontFiles(FontFiles fonts) { _text.SetFontFiles(std::move(fonts)); }

void SdlCanvas::Clear(Color color) {
    // The clip is renderer state that outlives a frame, so it is reset here to start the new one
    // unclipped.
    SetClip(std::nullopt);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, ToByte(color.r), ToByte(color.g), ToByte(color.b), 255);
    SDL_RenderClear(_renderer);
}

// With a turn the test is deliberately generous: a 100x100 picture centred at x = -60 is off
// screen upright (-60 + 50 < 0) but kept when turned, as its half extent grows to about 70.7.
bool SdlCanvas::IsOffScreen(PixelRect dst, float rotationDegrees) const {
    float centreX = dst.x + dst.w * 0.5f;
    float centreY = dst.y + dst.h * 0.5f;
    float halfW = dst.w * 0.5f;
    float halfH = dst.h * 0.5f;
    if (rotationDegrees != 0.0f) halfW = halfH = std::hypot(halfW, halfH);  // any turn stays in this circle
    return centreX + halfW < 0 || centreY + halfH < 0 || centreX - halfW > _outputWidth ||
           centreY - halfH > _outputHeight;
}

void SdlCanvas::DrawSprite(const Sprite& sprite, PixelRect dst, float rotationDegrees, bool flipX, Color tint) {
    if (!IsUsable(dst) || !std::isfinite(rotationDegrees) || ToByte(tint.a) == 0) return;
    // Whole turns reduce to 0 and can take the plain copy below; 450 becomes 90, and -450 becomes
    // -90.
    float turn = std::fmod(rotationDegrees, 360.0f);
    if (IsOffScreen(dst, turn)) return;
    SDL_Texture* texture = _sprites.Get(sprite);
    if (!texture) return;
    // The modulation stays on the texture between draws, so it is set every time, even for an
    // untinted sprite.
    SDL_SetTextureColorMod(texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
    SDL_SetTextureAlphaMod(texture, ToByte(tint.a));
    SDL_FRect target{dst.x, dst.y, dst.w, dst.h};
    if (turn == 0.0f && !flipX) {
        SDL_RenderCopyF(_renderer, texture, nullptr, &target);
        return;
    }
    // SDL turns clockwise for a positive angle; ours turns counter-clockwise, as the game's world does.
    SDL_RenderCopyExF(_renderer, texture, nullptr, &target, -turn, nullptr, flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

void SdlCanvas::FillRect(PixelRect dst, Color color) {
    if (!IsUsable(dst) || ToByte(color.a) == 0) return;
    // Clear leaves blending off, so it is switched on again before a translucent fill.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
    SDL_FRect rect{dst.x, dst.y, dst.w, dst.h};
    SDL_RenderFillRectF(_renderer, &rect);
}

void SdlCanvas::DrawText(std::string_view utf8, PixelRect box, const TextStyle& style) {
    if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.w) || !std::isfinite(box.h)) return;
    _text.Draw(utf8, box, style);
}

TextExtent SdlCanvas::MeasureText(std::string_view utf8, float maxWidth, const TextStyle& style) {
    return _text.Measure(utf8, maxWidth, style);
}

// SDL clips to whole pixels: the edges are rounded as the software canvas rounds them.
void SdlCanvas::SetClip(std::optional<PixelRect> clip) {
    if (!clip) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    // Edges are rounded rather than the size, so clips that share an edge meet exactly: x = 10.4
    // with w = 10.3 spans 10 to 21, 11 pixels wide.
    const int left = static_cast<int>(std::lround(clip->x));
    const int top = static_cast<int>(std::lround(clip->y));
    const int right = static_cast<int>(std::lround(clip->x + clip->w));
    const int bottom = static_cast<int>(std::lround(clip->y + clip->h));
    // An empty rectangle would turn clipping off in SDL: one outside the output shows nothing.
    const SDL_Rect rect =
        right > left && bottom > top ? SDL_Rect{left, top, right - left, bottom - top} : SDL_Rect{-2, -2, 1, 1};
    SDL_RenderSetClipRect(_renderer, &rect);
}

void SdlCanvas::EndFrame() {
    // SDL may batch draw calls; they are handed over before the sprite cache does its end-of-frame
    // work.
    SDL_RenderFlush(_renderer);
    _sprites.EndFrame();
}

}  // namespace propwash::platform
