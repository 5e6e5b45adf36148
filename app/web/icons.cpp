// Paints the page's icons from the game's own art, at build time (the browser build runs it under
// node; see cmake/WebPage.cmake):
//   propwash-icons PLANES_JSON OUTPUT_DIR
// writes icon-48.png (the favicon), icon-192.png and icon-512.png (rounded), icon-maskable-512.png
// and apple-touch-icon.png (180 px, to every edge).

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/art/AppIconPainter.h"
#include "game/content/PlaneCatalogue.h"

namespace {

using propwash::art::AppIconPainter;
using propwash::art::Canvas;

Uint8 Byte(float channel) { return static_cast<Uint8>(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f); }

bool SavePng(const Canvas& canvas, const std::string& path) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, canvas.Width(), canvas.Height(), 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    for (int y = 0; y < canvas.Height(); ++y) {
        // Rows are stepped by pitch, which counts bytes and may exceed 4 * width when SDL pads a
        // row.
        auto* row = static_cast<Uint8*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch;
        for (int x = 0; x < canvas.Width(); ++x) {
            propwash::platform::Color c = canvas.At(x, y);
            // RGBA32 names the byte order in memory, so red is byte 0 and alpha byte 3 whatever
            // the machine's endianness.
            Uint8* pixel = row + 4 * x;
            pixel[0] = Byte(c.r);
            pixel[1] = Byte(c.g);
            pixel[2] = Byte(c.b);
            pixel[3] = Byte(c.a);
        }
    }
    bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    // Freed before the result is looked at, so a failed write doesn't leak the surface.
    SDL_FreeSurface(surface);
    if (!saved) std::fprintf(stderr, "propwash-icons: %s cannot be written: %s\n", path.c_str(), IMG_GetError());
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: propwash-icons PLANES_JSON OUTPUT_DIR\n");
        return 2;
    }
    propwash::PlaneCatalogue catalogue;
    if (!catalogue.LoadFromFile(argv[1])) {
        std::fprintf(stderr, "propwash-icons: %s\n", catalogue.Error().c_str());
        return 1;
    }
    // The plane every player starts with.
    const propwash::PlaneSpec& plane = catalogue.Planes().front();
    const std::string dir = argv[2];
    struct Icon {
        const char* name;
        int size;
        AppIconPainter::Style style;
    };
    // Phones crop the maskable and Apple icons to a shape of their own, so those two are painted
    // to the edges; rounded corners would leave gaps there.
    const Icon icons[] = {
        {"icon-48.png", 48, AppIconPainter::Style::Rounded},
        {"icon-192.png", 192, AppIconPainter::Style::Rounded},
        {"icon-512.png", 512, AppIconPainter::Style::Rounded},
        {"icon-maskable-512.png", 512, AppIconPainter::Style::FullBleed},
        {"apple-touch-icon.png", 180, AppIconPainter::Style::FullBleed},
    };
    // The first failure ends the run with status 1, and icons already written stay. OUTPUT_DIR
    // must exist, since nothing here creates it.
    for (const Icon& icon : icons) {
        if (!SavePng(AppIconPainter::Paint(plane, icon.size, icon.style), dir + "/" + icon.name)) return 1;
    }
    return 0;
}
