/*
 * Draws and measures labels through two caches, one of layouts and one of textures. Draw and
 * Measure share LayoutFor, so a label measured and drawn at the same width is laid out once; Draw
 * then gets a texture for each segment and places it. Colour and alignment are in neither key and
 * are applied only while drawing.
 */
#include "platform/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/ColorBytes.h"
#include "platform/RichTextParser.h"
#include "platform/TextLayouter.h"

namespace propwash::platform {
namespace {

// Makes the order of the fields count, which a plain xor would not: swapping two values would then
// give the same hash. Overflow wraps, as the type is unsigned.
std::size_t Combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

Uint8 ToByte(float channel) { return ColorChannelToByte(channel); }

// The negated test also turns NaN into 0. Capping before rounding keeps huge values within int
// range. A size of 0.4 rounds to 0, which is why callers test the result and not the input.
int ToFontPx(float px) {
    if (!(px > 0.0f)) return 0;
    return static_cast<int>(std::lround(std::min(px, static_cast<float>(FontCache::kMaxFontPx))));
}

bool OnlySpaces(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// With room 100 and 60 used, centring gives 20 and right alignment 40. Text wider than the room
// gets a negative offset: 140 used gives -20 when centred, so it sticks out equally on both sides.
float AlignOffset(float room, int used, TextAlign align) {
    switch (align) {
        case TextAlign::Left: return 0.0f;
        case TextAlign::Center: return (room - used) * 0.5f;
        case TextAlign::Right: return room - used;
    }
    return 0.0f;
}

float VerticalOffset(float room, int used, TextVerticalAlign align) {
    switch (align) {
        case TextVerticalAlign::Top: return 0.0f;
        case TextVerticalAlign::Middle: return (room - used) * 0.5f;
        case TextVerticalAlign::Bottom: return room - used;
    }
    return 0.0f;
}

}  // namespace

std::size_t TextRenderer::LayoutKeyHash::operator()(const LayoutKey& key) const {
    std::size_t hash = std::hash<std::string>()(key.text);
    hash = Combine(hash, std::hash<int>()(key.fontPx));
    hash = Combine(hash, std::hash<int>()(key.wrapWidth));
    hash = Combine(hash, std::hash<float>()(key.tagSizeScale));
    return Combine(hash, key.richText ? 1 : 0);
}

std::size_t TextRenderer::TextureKeyHash::operator()(const TextureKey& key) const {
    std::size_t hash = std::hash<std::string>()(key.text);
    hash = Combine(hash, std::hash<int>()(key.fontPx));
    return Combine(hash, (key.bold ? 2 : 0) + (key.italic ? 1 : 0));
}

void TextRenderer::TextureCloser::operator()(SDL_Texture* texture) const {
    if (texture) SDL_DestroyTexture(texture);
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, FontFiles files) : _renderer(renderer), _fonts(std::move(files)) {}

// Destroying the texture cache calls SDL_DestroyTexture, so the renderer must still exist at this
// point.
TextRenderer::~TextRenderer() = default;

void TextRenderer::SetFontFiles(FontFiles files) {
    // The keys do not name the font files, so entries made with the old fonts would still match
    // after the change.
    _layouts.Clear();
    _textures.Clear();
    _fonts.SetFontFiles(std::move(files));
}

const LaidOutText& TextRenderer::LayoutFor(std::string_view utf8, float boxWidth, const TextStyle& style) {
    _layoutProbe.text.assign(utf8);
    _layoutProbe.fontPx = ToFontPx(style.fontPx);
    // Rounding down lets widths of 200.2 and 200.9 share the layout for 200. Unwrapped text uses
    // -1 for any box, so resizing the box needs no new layout.
    _layoutProbe.wrapWidth = style.wrap ? std::max(0, static_cast<int>(std::floor(boxWidth))) : -1;
    // Plain text ignores the tag scale, so it is fixed at 1 to keep one layout from being stored
    // under several keys.
    _layoutProbe.tagSizeScale = style.richText ? style.tagSizeScale : 1.0f;
    _layoutProbe.richText = style.richText;
    if (const LaidOutText* cached = _layouts.Find(_layoutProbe)) return *cached;

    TextRunStyle base;
    base.fontPx = _layoutProbe.fontPx;
    std::vector<TextRun> runs = style.richText ? RichTextParser::Parse(utf8, base, _layoutProbe.tagSizeScale)
                                               : RichTextParser::Plain(utf8, base);
    LaidOutText layout = TextLayouter::Layout(runs, _fonts, _layoutProbe.wrapWidth, style.wrap);
    return _layouts.Put(_layoutProbe, std::move(layout));
}

// Returns a null texture when there is no font, the text is blank or SDL fails. TextureFor caches
// that result too, so the attempt is not repeated on each redraw. The counter includes such
// attempts.
TextRenderer::TextTexture TextRenderer::Rasterize(const LaidOutSegment& segment) {
    ++_rasterized;
    TextTexture result;
    TTF_Font* font = _fonts.Get(segment.style);
    if (!font || OnlySpaces(segment.text)) return result;
    // White glyphs: the colour is applied per draw with the texture's colour and alpha modulation.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, segment.text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return result;
    // The texture gets its own copy of the pixels, so the surface can be freed once its size has
    // been read.
    result.texture.reset(SDL_CreateTextureFromSurface(_renderer, surface));
    result.width = surface->w;
    result.height = surface->h;
    SDL_FreeSurface(surface);
    if (result.texture) SDL_SetTextureBlendMode(result.texture.get(), SDL_BLENDMODE_BLEND);
    return result;
}

const TextRenderer::TextTexture& TextRenderer::TextureFor(const LaidOutSegment& segment) {
    _textureProbe.text.assign(segment.text);
    _textureProbe.fontPx = segment.style.fontPx;
    _textureProbe.bold = segment.style.bold;
    _textureProbe.italic = segment.style.italic;
    if (const TextTexture* cached = _textures.Find(_textureProbe)) return *cached;
    TextTexture texture = Rasterize(segment);
    // Four bytes per pixel: a 100 by 20 texture weighs 8000. An empty result still weighs 1.
    std::size_t bytes = std::max<std::size_t>(1, std::size_t(texture.width) * std::size_t(texture.height) * 4);
    return _textures.Put(_textureProbe, std::move(texture), bytes);
}

void TextRenderer::Draw(std::string_view utf8, PixelRect box, const TextStyle& style) {
    if (utf8.empty() || ToFontPx(style.fontPx) <= 0 || !(style.color.a > 0.0f)) return;
    const LaidOutText& layout = LayoutFor(utf8, box.w, style);
    float top = box.y + VerticalOffset(box.h, layout.height, style.verticalAlign);
    for (const LaidOutSegment& segment : layout.segments) {
        // The reference points into a bounded cache and is used up before the next segment's
        // lookup, which may evict it.
        const TextTexture& texture = TextureFor(segment);
        if (!texture.texture) continue;
        Color color = style.color;
        // A tag replaces the label's colour but multiplies its alpha, so tagged text fades with
        // the label: 0.5 under 0.5 gives 0.25.
        if (segment.style.color) color = Color{segment.style.color->r, segment.style.color->g,
                                               segment.style.color->b, segment.style.color->a * style.color.a};
        if (ToByte(color.a) == 0) continue;
        // Set before each copy, because labels of different colours can share this texture.
        SDL_SetTextureColorMod(texture.texture.get(), ToByte(color.r), ToByte(color.g), ToByte(color.b));
        SDL_SetTextureAlphaMod(texture.texture.get(), ToByte(color.a));
        // Each line is aligned by its own width, and segment.x then places the piece within the
        // line.
        float left = box.x + AlignOffset(box.w, layout.lineWidths[segment.line], style.align);
        // Whole pixels and the texture's own size: glyphs are copied, never resampled.
        SDL_Rect dst{static_cast<int>(std::lround(left + segment.x)), static_cast<int>(std::lround(top + segment.y)),
                     texture.width, texture.height};
        SDL_RenderCopy(_renderer, texture.texture.get(), nullptr, &dst);
    }
}

// Alpha is not checked here, unlike in Draw: a fully transparent label still has a size.
TextExtent TextRenderer::Measure(std::string_view utf8, float maxWidth, const TextStyle& style) {
    if (utf8.empty() || ToFontPx(style.fontPx) <= 0) return {};
    const LaidOutText& layout = LayoutFor(utf8, maxWidth, style);
    return TextExtent{static_cast<float>(layout.width), static_cast<float>(layout.height)};
}

}  // namespace propwash::platform
