#pragma once

#include <string_view>

#include "render/FrameCanvas.h"
#include "render/SpriteTextureCache.h"
#include "render/TextRenderer.h"

struct SDL_Renderer;

namespace propwash::platform {

// Draws through an SDL renderer it does not own (the owner destroys the canvas first): sprite
// textures turned and flipped by SDL_RenderCopyEx, tinted by colour and alpha modulation.
class SdlCanvas : public FrameCanvas {
public:
    SdlCanvas(SDL_Renderer* renderer, FontFiles fonts);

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

    void SetOutputSize(int width, int height);

private:
    bool IsOffScreen(PixelRect dst, float rotationDegrees) const;

    SDL_Renderer* _renderer;
    SpriteTextureCache _sprites;
    TextRenderer _text;
    int _outputWidth = 0;
    int _outputHeight = 0;
};

}  // namespace propwash::platform
