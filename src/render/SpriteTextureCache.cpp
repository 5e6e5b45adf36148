/*
 * Uploads sprites to SDL textures and hands the same texture back while the fingerprint still
 * matches. On a mismatch Get resets the entry and calls Upload, which fills it or leaves it empty.
 * The cache owns the textures, so callers must not destroy them or keep them past EndFrame, which
 * drops idle entries.
 */
#include "render/SpriteTextureCache.h"

#include <SDL.h>

#include <vector>

#include "shared/Log.h"

namespace propwash::platform {

void SpriteTextureCache::TextureCloser::operator()(SDL_Texture* texture) const {
    if (texture) SDL_DestroyTexture(texture);
}

SpriteTextureCache::SpriteTextureCache(SDL_Renderer* renderer) : _renderer(renderer) {}

// Destroys the remaining textures through the map, so it must run while the SDL renderer still
// exists.
SpriteTextureCache::~SpriteTextureCache() = default;

SDL_Texture* SpriteTextureCache::Get(const Sprite& sprite) {
    auto found = _entries.find(&sprite);
    if (found != _entries.end() && found->second.fingerprint.Matches(sprite)) {
        found->second.lastUsedFrame = _frame;
        return found->second.texture.get();
    }
    // A sprite that cannot be uploaded keeps an empty entry, so it is neither retried nor logged
    // again every frame.
    Entry& entry = _entries[&sprite];
    // Frees the texture of the sprite formerly at this address, so a failed upload cannot leave
    // the old picture showing.
    entry.texture.reset();
    entry.fingerprint = SpriteFingerprint::Of(sprite);
    entry.lastUsedFrame = _frame;
    Upload(entry, sprite);
    return entry.texture.get();
}

bool SpriteTextureCache::Upload(Entry& entry, const Sprite& sprite) {
    if (sprite.width <= 0 || sprite.height <= 0) return false;
    if (!SpriteFingerprint::IsWellFormed(sprite)) {
        Log::Warning("sprite '" + sprite.name + "' has " + std::to_string(sprite.pixels.size()) +
                     " pixels for its size " + std::to_string(sprite.width) + "x" + std::to_string(sprite.height) +
                     "; not drawn");
        return false;
    }
    // ARGB8888 is what SDL's blitters and every GPU renderer handle best; the sprite's 0xRRGGBBAA
    // words are SDL's RGBA8888 layout, so SDL converts them once here.
    std::vector<std::uint32_t> argb(sprite.pixels.size());
    // Pitches are in bytes: 4 per pixel with no row padding, so a sprite 100 wide has a pitch of
    // 400.
    SDL_ConvertPixels(sprite.width, sprite.height, SDL_PIXELFORMAT_RGBA8888, sprite.pixels.data(), sprite.width * 4,
                      SDL_PIXELFORMAT_ARGB8888, argb.data(), sprite.width * 4);
    SDL_Texture* texture =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, sprite.width, sprite.height);
    if (!texture) {
        Log::Error("cannot create a texture for sprite '" + sprite.name + "': " + SDL_GetError());
        return false;
    }
    SDL_UpdateTexture(texture, nullptr, argb.data(), sprite.width * 4);
    // The pixels keep straight alpha, which is what this blend mode expects.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    entry.texture.reset(texture);
    ++_uploads;
    return true;
}

void SpriteTextureCache::EndFrame() {
    ++_frame;
    if (_frame % 60 != 0) return;
    // Erasing an entry destroys its texture through TextureCloser; a sprite drawn again later is
    // simply uploaded anew.
    std::erase_if(_entries, [this](const auto& item) {
        return _frame - item.second.lastUsedFrame > kIdleFramesBeforeRelease;
    });
}

}  // namespace propwash::platform
