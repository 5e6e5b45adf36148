/*
 * Premultiplies sprite pixels and scales pictures to the size they are drawn at. While a picture
 * is at least twice too big on an axis, Resized passes it through Halved and calls itself on the
 * result, because the closing bilinear pass reads just four source pixels per output pixel and
 * would skip detail in a bigger reduction. The steps build new images and leave their source
 * untouched. Scaling needs a source of at least 1x1, since clamping to width - 1 or height - 1
 * gives no valid index for an empty one.
 */
#include "render/PremultipliedImage.h"

#include <algorithm>
#include <cmath>

#include "render/PixelMath.h"

namespace propwash::platform {
namespace {

// Average of four premultiplied colours, per channel, rounded.
std::uint32_t Average4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // Two channels share one word with 16 bits each, so four bytes plus the rounding 2, at most
    // 1022, cannot carry into the neighbour. Bytes 1, 2, 2, 2 sum to 7, and (7 + 2) >> 2 gives 2.
    std::uint32_t rb = (a & 0x00FF00FFu) + (b & 0x00FF00FFu) + (c & 0x00FF00FFu) + (d & 0x00FF00FFu) + 0x00020002u;
    std::uint32_t ag = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu) + ((c >> 8) & 0x00FF00FFu) +
                       ((d >> 8) & 0x00FF00FFu) + 0x00020002u;
    // The shift pushes the upper channel's low bits into the lower channel's field; the masks
    // clear them.
    return ((rb >> 2) & 0x00FF00FFu) | (((ag >> 2) & 0x00FF00FFu) << 8);
}

}  // namespace

PremultipliedImage PremultipliedImage::FromSprite(const Sprite& sprite) {
    PremultipliedImage image;
    image.width = sprite.width;
    image.height = sprite.height;
    image.pixels.resize(sprite.pixels.size());
    std::transform(sprite.pixels.begin(), sprite.pixels.end(), image.pixels.begin(), PixelMath::Premultiply);
    return image;
}

PremultipliedImage PremultipliedImage::Halved(bool halveWidth, bool halveHeight) const {
    PremultipliedImage half;
    half.width = halveWidth ? std::max(1, width / 2) : width;
    half.height = halveHeight ? std::max(1, height / 2) : height;
    half.pixels.resize(std::size_t(half.width) * half.height);
    for (int y = 0; y < half.height; ++y) {
        // On an axis that is not halved both indices are equal, so Average4 counts the same pixels
        // twice and averages along the other axis alone.
        int y0 = halveHeight ? std::min(2 * y, height - 1) : y;
        int y1 = halveHeight ? std::min(2 * y + 1, height - 1) : y;
        const std::uint32_t* top = &pixels[std::size_t(y0) * width];
        const std::uint32_t* bottom = &pixels[std::size_t(y1) * width];
        for (int x = 0; x < half.width; ++x) {
            int x0 = halveWidth ? std::min(2 * x, width - 1) : x;
            int x1 = halveWidth ? std::min(2 * x + 1, width - 1) : x;
            half.pixels[std::size_t(y) * half.width + x] = Average4(top[x0], top[x1], bottom[x0], bottom[x1]);
        }
    }
    return half;
}

PremultipliedImage PremultipliedImage::Resized(int newWidth, int newHeight) const {
    if (newWidth == width && newHeight == height) return *this;
    // Both new sizes must be at least 1: with 0 this test would hold at every level and the
    // recursion would not end. From 100x30 to 20x20 the width goes 100, 50, 25 while the height
    // stays 30, then 25x30 is filtered to 20x20.
    if (width >= 2 * newWidth || height >= 2 * newHeight) {
        return Halved(width >= 2 * newWidth, height >= 2 * newHeight).Resized(newWidth, newHeight);
    }
    PremultipliedImage resized;
    resized.width = newWidth;
    resized.height = newHeight;
    resized.pixels.resize(std::size_t(newWidth) * newHeight);
    float stepX = static_cast<float>(width) / newWidth;
    float stepY = static_cast<float>(height) / newHeight;
    for (int y = 0; y < newHeight; ++y) {
        // Maps pixel centre to pixel centre. From 6 rows to 4 the step is 1.5, so row 0 reads at
        // 0.25 and row 3 at 4.75. Enlarging puts the first row below 0, hence the clamp.
        float sy = std::clamp((y + 0.5f) * stepY - 0.5f, 0.0f, static_cast<float>(height - 1));
        int y0 = static_cast<int>(sy);
        int y1 = std::min(y0 + 1, height - 1);
        // Weight of the lower row in 256ths, 0 to 255; 4.75 gives 192.
        auto fy = static_cast<std::uint32_t>((sy - y0) * 256.0f);
        const std::uint32_t* top = &pixels[std::size_t(y0) * width];
        const std::uint32_t* bottom = &pixels[std::size_t(y1) * width];
        for (int x = 0; x < newWidth; ++x) {
            float sx = std::clamp((x + 0.5f) * stepX - 0.5f, 0.0f, static_cast<float>(width - 1));
            int x0 = static_cast<int>(sx);
            int x1 = std::min(x0 + 1, width - 1);
            auto fx = static_cast<std::uint32_t>((sx - x0) * 256.0f);
            std::uint32_t upper = PixelMath::Lerp(top[x0], top[x1], fx);
            std::uint32_t lower = PixelMath::Lerp(bottom[x0], bottom[x1], fx);
            resized.pixels[std::size_t(y) * newWidth + x] = PixelMath::Lerp(upper, lower, fy);
        }
    }
    return resized;
}

}  // namespace propwash::platform
