#pragma once

#include <string_view>

#include "platform/FontFiles.h"
#include "platform/RenderBackend.h"
#include "platform/SpriteTextureCache.h"
#include "platform/TextRenderer.h"

struct SDL_Renderer;

namespace propwash::platform {

// The drawing shared by the offscreen and the window renderer, on an SDL renderer it does not own
// (the owner destroys the canvas before the renderer). Coordinates are output pixels.
class SdlCanvas {
public:
    SdlCanvas(SDL_Renderer* renderer, FontFiles fonts);

    void Clear(Color color);
    void DrawSprite(const Sprite& sprite, PixelRect dst, float rotationDegrees, bool flipX, Color tint);
    void FillRect(PixelRect dst, Color color);
    void DrawText(std::string_view utf8, PixelRect box, const TextStyle& style);
    TextExtent MeasureText(std::string_view utf8, float maxWidth, const TextStyle& style);
    // Sends batched drawing to the target and ages the texture caches.
    void EndFrame();

    void SetFontFiles(FontFiles fonts);
    void SetOutputSize(int width, int height);

    const SpriteTextureCache& Sprites() const { return _sprites; }
    const TextRenderer& Text() const { return _text; }

private:
    bool IsOffScreen(PixelRect dst, float rotationDegrees) const;

    SDL_Renderer* _renderer;
    SpriteTextureCache _sprites;
    TextRenderer _text;
    int _outputWidth = 0;
    int _outputHeight = 0;
};

}  // namespace propwash::platform
