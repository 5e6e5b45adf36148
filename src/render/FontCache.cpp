/*
 * Opens SDL_ttf fonts when a style first asks for them and measures text with them. Width and
 * Metrics both go through Get, which turns the style into a key, looks in _fonts and calls Open on
 * a miss. A font that could not be opened is cached too, as an empty handle, so callers get
 * nullptr and fall back to plain numbers.
 */
#include "render/FontCache.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "shared/Log.h"

namespace propwash::platform {

void FontCache::FontCloser::operator()(TTF_Font* font) const {
    if (font) TTF_CloseFont(font);
}

FontCache::FontCache(FontFiles files) : _files(std::move(files)) {
    _ttfReady = TTF_Init() == 0;
    if (!_ttfReady) Log::Error(std::string("SDL_ttf could not start, text will not be drawn: ") + TTF_GetError());
}

FontCache::~FontCache() {
    // The cached fonts must be closed while SDL_ttf still runs, so this comes before TTF_Quit.
    _fonts.Clear();
    if (_ttfReady) TTF_Quit();
}

void FontCache::SetFontFiles(FontFiles files) {
    _fonts.Clear();
    // The new paths get their own chance to be logged, even one that failed earlier.
    _reportedFailures.clear();
    _files = std::move(files);
}

FontCache::FontKey FontCache::KeyOf(const TextRunStyle& style) {
    // Sizes outside 1..kMaxFontPx share the font at the limit: 0 becomes 1, and 600 uses the same
    // entry as 512.
    return FontKey{std::clamp(style.fontPx, 1, kMaxFontPx), style.bold, style.italic};
}

TTF_Font* FontCache::Get(const TextRunStyle& style) {
    if (!_ttfReady) return nullptr;
    FontKey key = KeyOf(style);
    if (FontHandle* cached = _fonts.Find(key)) return cached->get();
    return Open(key);
}

TTF_Font* FontCache::Open(const FontKey& key) {
    bool useBoldFile = key.bold && !_files.bold.empty();
    const std::string& path = useBoldFile ? _files.bold : _files.regular;
    // At SDL_ttf's default 72 dpi a point is a pixel, so the size asked is the em size in pixels.
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), key.px);
    if (!font) {
        if (_reportedFailures.insert(path).second) {
            Log::Error("cannot open font file '" + path + "', text will not be drawn: " + TTF_GetError());
        }
        // Remember the failure so that each frame does not retry the file.
        return _fonts.Put(key, FontHandle()).get();
    }
    int fontStyle = TTF_STYLE_NORMAL;
    // Emboldening is added only when the regular file stands in for a missing bold one; on a real
    // bold file it would thicken the strokes twice.
    if (key.bold && !useBoldFile) fontStyle |= TTF_STYLE_BOLD;
    if (key.italic) fontStyle |= TTF_STYLE_ITALIC;
    TTF_SetFontStyle(font, fontStyle);
    return _fonts.Put(key, FontHandle(font)).get();
}

int FontCache::Width(std::string_view utf8, const TextRunStyle& style) {
    TTF_Font* font = Get(style);
    if (!font || utf8.empty()) return 0;
    _scratch.assign(utf8);
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(font, _scratch.c_str(), &width, &height) != 0) return 0;
    return width;
}

FontMetrics FontCache::Metrics(const TextRunStyle& style) {
    TTF_Font* font = Get(style);
    if (!font) {
        int px = KeyOf(style).px;
        return FontMetrics{px, px, px};
    }
    return FontMetrics{TTF_FontAscent(font), TTF_FontHeight(font), TTF_FontLineSkip(font)};
}

}  // namespace propwash::platform
