#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "render/PremultipliedImage.h"
#include "render/Sprite.h"
#include "render/SpriteFingerprint.h"

namespace propwash::platform {

// The software canvas's copies of sprites: premultiplied, and resampled to the sizes they are
// drawn at (a sprite is usually drawn at one size per output scale, so the resampling is done
// once, not every frame). Keyed by the sprite's address and checked by its fingerprint; entries
// not drawn for a while are released.
class SpriteImageCache {
public:
    // The sprite at width x height (both at least 1), or nullptr for a malformed sprite (logged
    // once).
    const PremultipliedImage* Get(const Sprite& sprite, int width, int height);
    void EndFrame();

    std::size_t UploadCount() const { return _uploads; }

    static constexpr std::uint64_t kIdleFramesBeforeRelease = 600;
    static constexpr int kSizesPerSprite = 4;

private:
    struct Sized {
        PremultipliedImage image;
        std::uint64_t lastUsedFrame = 0;
    };
    struct Entry {
        SpriteFingerprint fingerprint;
        bool wellFormed = false;
        PremultipliedImage original;
        std::array<Sized, kSizesPerSprite> sizes;  // width 0: unused slot
        std::uint64_t lastUsedFrame = 0;
    };

    Entry& EntryFor(const Sprite& sprite);
    const PremultipliedImage& SizedImage(Entry& entry, int width, int height);

    std::unordered_map<const Sprite*, Entry> _entries;
    std::uint64_t _frame = 0;
    std::size_t _uploads = 0;
};

}  // namespace propwash::platform
