#pragma once

#include <cstdint>
#include <vector>

#include "render/Sprite.h"

namespace propwash::platform {

// A picture with colour premultiplied by alpha, 0xAARRGGBB per pixel: the form the software
// canvas blends and filters in (filtering straight alpha would bleed dark fringes).
struct PremultipliedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::size_t Bytes() const { return pixels.size() * sizeof(std::uint32_t); }

    // The sprite's straight 0xRRGGBBAA pixels premultiplied; the sprite must be well formed.
    static PremultipliedImage FromSprite(const Sprite& sprite);
    // Resampled to width x height: halved (2x2 average) while at least twice too big, then
    // bilinear with edges clamped.
    PremultipliedImage Resized(int newWidth, int newHeight) const;

private:
    PremultipliedImage Halved(bool halveWidth, bool halveHeight) const;
};

}  // namespace propwash::platform
