#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace propwash::platform {

// A picture in memory: straight (non-premultiplied) RGBA8 pixels, row-major from the top-left.
// Sprites are made procedurally (src/art) and shared; renderers upload them on first use, keyed by
// the sprite's address, so a sprite must not change its pixels after it is first drawn.
struct Sprite {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBBAA per pixel, width * height entries
    float pixelsPerUnit = 100.0f;       // world size = pixel size / pixelsPerUnit

    static std::uint32_t Rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8) | a;
    }
    float WorldWidth() const { return width / pixelsPerUnit; }
    float WorldHeight() const { return height / pixelsPerUnit; }
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace propwash::platform
