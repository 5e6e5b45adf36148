#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/FontCache.h"
#include "platform/LaidOutText.h"
#include "platform/LruCache.h"
#include "platform/RenderBackend.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace propwash::platform {

// Draws labels with SDL_ttf on one SDL renderer. A label redrawn every frame costs two cache
// lookups: its layout is kept by (text, size, box width, flags), and each laid-out piece's texture
// by (text, size, bold, italic). Textures are rasterised in white and coloured at draw time, so a
// label that fades or changes colour is not rasterised again. Both caches are bounded (LRU).
class TextRenderer {
public:
    TextRenderer(SDL_Renderer* renderer, FontFiles files);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    void Draw(std::string_view utf8, PixelRect box, const TextStyle& style);
    TextExtent Measure(std::string_view utf8, float maxWidth, const TextStyle& style);

    void SetFontFiles(FontFiles files);

    // How many text textures were rasterised so far (tests check that redraws hit the cache).
    std::size_t RasterizedCount() const { return _rasterized; }

    static constexpr std::size_t kMaxLayouts = 512;
    static constexpr std::size_t kMaxTextures = 1024;
    static constexpr std::size_t kMaxTextureBytes = 48u << 20;

private:
    struct LayoutKey {
        std::string text;
        int fontPx;
        int wrapWidth;  // box width when wrapping, else -1
        float tagSizeScale;
        bool richText;
        friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
    };
    struct LayoutKeyHash {
        std::size_t operator()(const LayoutKey& key) const;
    };
    struct TextureKey {
        std::string text;
        int fontPx;
        bool bold;
        bool italic;
        friend bool operator==(const TextureKey&, const TextureKey&) = default;
    };
    struct TextureKeyHash {
        std::size_t operator()(const TextureKey& key) const;
    };
    struct TextureCloser {
        void operator()(SDL_Texture* texture) const;
    };
    struct TextTexture {
        std::unique_ptr<SDL_Texture, TextureCloser> texture;  // null for text with nothing to draw
        int width = 0;
        int height = 0;
    };

    const LaidOutText& LayoutFor(std::string_view utf8, float boxWidth, const TextStyle& style);
    const TextTexture& TextureFor(const LaidOutSegment& segment);
    TextTexture Rasterize(const LaidOutSegment& segment);

    SDL_Renderer* _renderer;
    FontCache _fonts;
    LruCache<LayoutKey, LaidOutText, LayoutKeyHash> _layouts{kMaxLayouts, kMaxLayouts};
    LruCache<TextureKey, TextTexture, TextureKeyHash> _textures{kMaxTextures, kMaxTextureBytes};
    LayoutKey _layoutProbe;    // reused so that a cache hit allocates nothing
    TextureKey _textureProbe;
    std::size_t _rasterized = 0;
};

}  // namespace propwash::platform
