#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "render/Sprite.h"

namespace propwash::platform {

// What a renderer remembers of a sprite it uploaded, to tell whether the sprite now at that
// address is still the same one: a freed sprite's address can be reused by a new sprite, so the
// size, the pixel buffer, the name and a few sampled pixels are compared as well.
struct SpriteFingerprint {
    static constexpr int kSamples = 8;

    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = nullptr;
    std::string name;
    std::array<std::uint32_t, kSamples> samples{};

    static SpriteFingerprint Of(const Sprite& sprite) {
        SpriteFingerprint print;
        print.width = sprite.width;
        print.height = sprite.height;
        print.pixels = sprite.pixels.data();
        print.name = sprite.name;
        print.samples = Samples(sprite);
        return print;
    }

    static std::array<std::uint32_t, kSamples> Samples(const Sprite& sprite) {
        std::array<std::uint32_t, kSamples> samples{};
        std::size_t count = sprite.pixels.size();
        if (count == 0) return samples;
        for (int i = 0; i < kSamples; ++i) samples[i] = sprite.pixels[(count - 1) * i / (kSamples - 1)];
        return samples;
    }

    bool Matches(const Sprite& sprite) const {
        if (width != sprite.width || height != sprite.height || pixels != sprite.pixels.data() ||
            name != sprite.name) {
            return false;
        }
        return samples == Samples(sprite);
    }

    // A sprite whose pixel count fits its size; others are not drawn.
    static bool IsWellFormed(const Sprite& sprite) {
        return sprite.width > 0 && sprite.height > 0 &&
               sprite.pixels.size() == std::size_t(sprite.width) * std::size_t(sprite.height);
    }
};

}  // namespace propwash::platform
