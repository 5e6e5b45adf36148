/*
 * Draws labels by laying them out, rasterising each segment once and copying the textures to the
 * renderer. Draw gets the layout from _layouts, and its Place call hands back positioned segments,
 * for which TextureFor finds or creates a texture. Position and colour are applied at the copy, so
 * labels with equal segments share textures.
 */
#include "render/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "base/ColorBytes.h"

namespace propwash::platform {
namespace {

bool OnlySpaces(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

void TextRenderer::TextureCloser::operator()(SDL_Texture* texture) const {
    if (texture) SDL_DestroyTexture(texture);
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, FontFiles files) : _renderer(renderer), _layouts(std::move(files)) {}

TextRenderer::~TextRenderer() = default;

void TextRenderer::SetFontFiles(FontFiles files) {
    // Segment keys do not name the font files, so textures of the old fonts would still be found
    // after the change.
    _textures.Clear();
    _layouts.SetFontFiles(std::move(files));
}

TextRenderer::TextTexture TextRenderer::Rasterize(const LaidOutSegment& segment) {
    ++_rasterized;
    TextTexture result;
    TTF_Font* font = _layouts.Fonts().Get(segment.style);
    // An empty result is cached like any other, so such a segment is not attempted again on each
    // redraw.
    if (!font || OnlySpaces(segment.text)) return result;
    // White glyphs: the colour is applied per draw with the texture's colour and alpha modulation.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, segment.text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return result;
    result.texture.reset(SDL_CreateTextureFromSurface(_renderer, surface));
    // The size must be read before the surface is freed.
    result.width = surface->w;
    result.height = surface->h;
    SDL_FreeSurface(surface);
    if (result.texture) SDL_SetTextureBlendMode(result.texture.get(), SDL_BLENDMODE_BLEND);
    return result;
}

const TextRenderer::TextTexture& TextRenderer::TextureFor(const LaidOutSegment& segment) {
    _probe.Assign(segment);
    if (const TextTexture* cached = _textures.Find(_probe)) return *cached;
    TextTexture texture = Rasterize(segment);
    // The cost is four bytes per pixel, so 200 by 40 counts as 32000. The minimum of 1 gives empty
    // results a cost too.
    std::size_t bytes = std::max<std::size_t>(1, std::size_t(texture.width) * std::size_t(texture.height) * 4);
    return _textures.Put(_probe, std::move(texture), bytes);
}

void TextRenderer::Draw(std::string_view utf8, PixelRect box, const TextStyle& style) {
    const LaidOutText* layout = _layouts.Layout(utf8, box.w, style);
    if (!layout || !(style.color.a > 0.0f)) return;
    _layouts.Place(*layout, box, style, [this](const PlacedTextSegment& placed) {
        const TextTexture& texture = TextureFor(*placed.segment);
        if (!texture.texture) return;
        SDL_Texture* sdlTexture = texture.texture.get();
        // Modulation is state of the texture, which other labels may share, so it is set before
        // every copy.
        SDL_SetTextureColorMod(sdlTexture, ColorChannelToByte(placed.color.r), ColorChannelToByte(placed.color.g),
                               ColorChannelToByte(placed.color.b));
        SDL_SetTextureAlphaMod(sdlTexture, ColorChannelToByte(placed.color.a));
        SDL_Rect dst{placed.x, placed.y, texture.width, texture.height};
        SDL_RenderCopy(_renderer, sdlTexture, nullptr, &dst);
    });
}

TextExtent TextRenderer::Measure(std::string_view utf8, float maxWidth, const TextStyle& style) {
    return _layouts.Measure(utf8, maxWidth, style);
}

}  // namespace propwash::platform
