#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/Sprite.h"

namespace propwash::art::testing {

// A plain RGBA picture for contact sheets, built from sprites in the tests.
struct Sheet {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBBAA

    Sheet(int w, int h, std::uint32_t fill);
    // Draws `sprite` with its top-left at (x, y), each pixel `scale` times, blended over the sheet.
    void Draw(const platform::Sprite& sprite, int x, int y, int scale = 1);
};

// The folder named by PROPWASH_ART_DIR, or empty when pictures are not wanted.
std::string ArtDirectory();
// Writes a PNG through SDL_image; false with a message on stderr when it cannot.
bool SavePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);
bool SavePng(const std::string& path, const platform::Sprite& sprite);

}  // namespace propwash::art::testing
