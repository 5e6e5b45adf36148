#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Sprite.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace propwash::platform {

// Textures of sprites on one SDL renderer, uploaded on first draw and keyed by the sprite's
// address. Because a freed sprite's address can be reused by a new one, each entry also remembers
// the sprite's size, pixel buffer, name and a few sampled pixels, and is uploaded again when any of
// them differs. Entries not drawn for a while are released (their sprite is probably gone).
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
    static constexpr int kSamples = 8;
    struct TextureCloser {
        void operator()(SDL_Texture* texture) const;
    };
    struct Entry {
        std::unique_ptr<SDL_Texture, TextureCloser> texture;
        int width = 0;
        int height = 0;
        const std::uint32_t* pixels = nullptr;
        std::string name;
        std::array<std::uint32_t, kSamples> samples{};
        std::uint64_t lastUsedFrame = 0;
    };

    static bool Matches(const Entry& entry, const Sprite& sprite);
    static std::array<std::uint32_t, kSamples> Sample(const Sprite& sprite);
    bool Upload(Entry& entry, const Sprite& sprite);

    SDL_Renderer* _renderer;
    std::unordered_map<const Sprite*, Entry> _entries;
    std::uint64_t _frame = 0;
    std::size_t _uploads = 0;
};

}  // namespace propwash::platform
