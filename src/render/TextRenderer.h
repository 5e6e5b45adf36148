#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "base/LruCache.h"
#include "render/RenderBackend.h"
#include "render/TextLayoutCache.h"
#include "render/TextSegmentKey.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace propwash::platform {

// Draws labels with SDL_ttf on one SDL renderer. A label redrawn every frame costs two cache
// lookups: its layout (TextLayoutCache), and each laid-out segment's texture, kept by (text, size,
// bold, italic). Textures are rasterised in white and coloured at draw time, so a label that fades
// or changes colour is not rasterised again. Both caches are bounded (LRU).
class TextRenderer {
public:
    TextRenderer(SDL_Renderer* renderer, FontFiles files);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    void Draw(std::string_view utf8, PixelRect box, const TextStyle& style);
    TextExtent Measure(std::string_view utf8, float maxWidth, const TextStyle& style);
    void SetFontFiles(FontFiles files);

    // How many segment textures were rasterised so far (tests check that redraws hit the cache).
    std::size_t RasterizedCount() const { return _rasterized; }

    static constexpr std::size_t kMaxTextures = 1024;
    static constexpr std::size_t kMaxTextureBytes = 48u << 20;

private:
    struct TextureCloser {
        void operator()(SDL_Texture* texture) const;
    };
    struct TextTexture {
        std::unique_ptr<SDL_Texture, TextureCloser> texture;  // null for text with nothing to draw
        int width = 0;
        int height = 0;
    };

    const TextTexture& TextureFor(const LaidOutSegment& segment);
    TextTexture Rasterize(const LaidOutSegment& segment);

    SDL_Renderer* _renderer;
    TextLayoutCache _layouts;
    LruCache<TextSegmentKey, TextTexture, TextSegmentKeyHash> _textures{kMaxTextures, kMaxTextureBytes};
    TextSegmentKey _probe;
    std::size_t _rasterized = 0;
};

}  // namespace propwash::platform
