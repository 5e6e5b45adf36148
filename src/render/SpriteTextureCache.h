#pragma once

#include <memory>
#include <unordered_map>

#include "render/Sprite.h"
#include "render/SpriteFingerprint.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace propwash::platform {

// Textures of sprites on one SDL renderer, uploaded on first draw and keyed by the sprite's
// address (checked against a fingerprint, see SpriteFingerprint). Entries not drawn for a while
// are released: their sprite is probably gone.
class SpriteTextureCache {
public:
    explicit SpriteTextureCache(SDL_Renderer* renderer);
    ~SpriteTextureCache();
    SpriteTextureCache(const SpriteTextureCache&) = delete;
    SpriteTextureCache& operator=(const SpriteTextureCache&) = delete;

    // The sprite's texture, or nullptr for an empty or malformed sprite (logged once).
    SDL_Texture* Get(const Sprite& sprite);
    // Ages the entries; call once per frame.
    void EndFrame();

    std::size_t Size() const { return _entries.size(); }
    std::size_t UploadCount() const { return _uploads; }

    static constexpr std::uint64_t kIdleFramesBeforeRelease = 600;

private:
    struct TextureCloser {
        void operator()(SDL_Texture* texture) const;
    };
    struct Entry {
        std::unique_ptr<SDL_Texture, TextureCloser> texture;
        SpriteFingerprint fingerprint;
        std::uint64_t lastUsedFrame = 0;
    };

    bool Upload(Entry& entry, const Sprite& sprite);

    SDL_Renderer* _renderer;
    std::unordered_map<const Sprite*, Entry> _entries;
    std::uint64_t _frame = 0;
    std::size_t _uploads = 0;
};

}  // namespace propwash::platform
