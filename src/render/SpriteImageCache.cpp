/*
 * Supplies premultiplied sprite copies at the requested size. Get finds or rebuilds the sprite's
 * entry, marks it used in this frame, and returns either the original copy or one of a few
 * resampled ones. The returned pointer is good only for short use: a later Get of the same sprite
 * at another size can overwrite the slot, and EndFrame can drop the entry.
 */
#include "render/SpriteImageCache.h"

#include <algorithm>
#include <string>

#include "shared/Log.h"

namespace propwash::platform {

SpriteImageCache::Entry& SpriteImageCache::EntryFor(const Sprite& sprite) {
    auto found = _entries.find(&sprite);
    if (found != _entries.end() && found->second.fingerprint.Matches(sprite)) return found->second;
    Entry& entry = _entries[&sprite];
    // Clears the resampled copies as well, which belong to the sprite formerly at this address.
    entry = Entry{};
    entry.fingerprint = SpriteFingerprint::Of(sprite);
    entry.wellFormed = SpriteFingerprint::IsWellFormed(sprite);
    if (entry.wellFormed) {
        entry.original = PremultipliedImage::FromSprite(sprite);
        ++_uploads;
    } else if (sprite.width > 0 && sprite.height > 0) {
        Log::Warning("sprite '" + sprite.name + "' has " + std::to_string(sprite.pixels.size()) +
                     " pixels for its size " + std::to_string(sprite.width) + "x" + std::to_string(sprite.height) +
                     "; not drawn");
    }
    return entry;
}

const PremultipliedImage& SpriteImageCache::SizedImage(Entry& entry, int width, int height) {
    if (entry.original.width == width && entry.original.height == height) return entry.original;
    for (Sized& sized : entry.sizes) {
        if (sized.image.width == width && sized.image.height == height) {
            sized.lastUsedFrame = _frame;
            return sized.image;
        }
    }
    // With all four slots taken, a fifth size replaces the one unused for longest.
    Sized& slot = *std::min_element(entry.sizes.begin(), entry.sizes.end(), [](const Sized& a, const Sized& b) {
        if ((a.image.width == 0) != (b.image.width == 0)) return a.image.width == 0;  // free slots first
        return a.lastUsedFrame < b.lastUsedFrame;
    });
    slot.image = entry.original.Resized(width, height);
    slot.lastUsedFrame = _frame;
    return slot.image;
}

const PremultipliedImage* SpriteImageCache::Get(const Sprite& sprite, int width, int height) {
    Entry& entry = EntryFor(sprite);
    entry.lastUsedFrame = _frame;
    if (!entry.wellFormed || width <= 0 || height <= 0) return nullptr;
    return &SizedImage(entry, width, height);
}

void SpriteImageCache::EndFrame() {
    ++_frame;
    // Sweeps every 60th frame only: an entry last used in frame 10 survives the sweep at 600 and
    // goes at 660.
    if (_frame % 60 != 0) return;
    std::erase_if(_entries, [this](const auto& item) {
        return _frame - item.second.lastUsedFrame > kIdleFramesBeforeRelease;
    });
}

}  // namespace propwash::platform
