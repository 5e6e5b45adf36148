/*
 * Paints sprites onto a pixel sheet and writes pixel buffers as PNG files with SDL_image. Pixels
 * are 32-bit values with red in the top byte and alpha in the lowest, a layout that Draw's shifts
 * and the SDL surface format have to share. Buffers are stored row by row without padding.
 */
#include "tests/game/art/ArtExport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <SDL.h>
#include <SDL_image.h>

namespace propwash::art::testing {

Sheet::Sheet(int w, int h, std::uint32_t fill)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

void Sheet::Draw(const platform::Sprite& sprite, int x0, int y0, int scale) {
    for (int sy = 0; sy < sprite.height * scale; ++sy) {
        int y = y0 + sy;
        if (y < 0 || y >= height) continue;
        for (int sx = 0; sx < sprite.width * scale; ++sx) {
            int x = x0 + sx;
            if (x < 0 || x >= width) continue;
            // Dividing by the scale repeats each source pixel as a block: at scale 3, row 7 of the
            // output reads source row 2.
            std::uint32_t s = sprite.pixels[static_cast<std::size_t>(sy / scale) * sprite.width + sx / scale];
            std::uint32_t& d = pixels[static_cast<std::size_t>(y) * width + x];
            float a = static_cast<float>(s & 0xFF) / 255.0f;
            auto channel = [&](int shift) {
                float sc = static_cast<float>((s >> shift) & 0xFF), dc = static_cast<float>((d >> shift) & 0xFF);
                // Adding 0.5 rounds to the nearest value: 200 at alpha 128 over 100 gives 150.2
                // and is stored as 150. The sheet's pixel always ends up opaque.
                return static_cast<std::uint32_t>(sc * a + dc * (1.0f - a) + 0.5f) << shift;
            };
            d = channel(24) | channel(16) | channel(8) | 0xFFu;
        }
    }
}

std::string ArtDirectory() {
    const char* dir = std::getenv("PROPWASH_ART_DIR");
    return dir != nullptr ? std::string(dir) : std::string();
}

bool SavePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA8888);
    if (surface == nullptr) {
        std::fprintf(stderr, "cannot make a surface: %s\n", SDL_GetError());
        return false;
    }
    for (int y = 0; y < height; ++y) {
        // Copied row by row because a surface's pitch may be larger than width * 4.
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                    pixels.data() + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width) * 4);
    }
    bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!saved) std::fprintf(stderr, "cannot save %s: %s\n", path.c_str(), IMG_GetError());
    // Reached after a failed save too, so the surface is released either way.
    SDL_FreeSurface(surface);
    return saved;
}

bool SavePng(const std::string& path, const platform::Sprite& sprite) {
    return SavePng(path, sprite.width, sprite.height, sprite.pixels);
}

}  // namespace propwash::art::testing
