// The page's fonts are cut down to the characters the game can show (cmake/FontSubset.cmake). A
// character outside them, typed by a player or sent by a server, must draw the font's .notdef box
// and move on, never vanish or break the text.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>

#include "render/FontCache.h"
#include "render/FontFiles.h"

namespace propwash::platform {
namespace {

FontFiles SubsetFonts() {
    const std::string dir = PROPWASH_SUBSET_FONT_DIR;
    return FontFiles{dir + "/DejaVuSans.ttf", dir + "/DejaVuSans-Bold.ttf"};
}

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

Surface Render(TTF_Font* font, const char* utf8) {
    Surface surface(TTF_RenderUTF8_Blended(font, utf8, SDL_Color{255, 255, 255, 255}));
    if (surface) SDL_LockSurface(surface.get());
    return surface;
}

// Pixels at least half covered in the columns [from, to) of a blended (ARGB) text surface.
int InkBetween(const SDL_Surface& surface, int from, int to) {
    int ink = 0;
    for (int y = 0; y < surface.h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface.pixels) + y * surface.pitch);
        for (int x = from; x < to && x < surface.w; ++x) ink += (row[x] >> 24) >= 128 ? 1 : 0;
    }
    return ink;
}

TEST(SubsetFontTest, KeepsTheGameCharactersAndDrawsABoxForAnyOther) {
    FontCache cache(SubsetFonts());
    for (bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "regular");
        TTF_Font* font = cache.Get(TextRunStyle{32, bold, false, {}});
        ASSERT_NE(font, nullptr) << SubsetFonts().regular;
        for (Uint32 kept : {U'Ж', U'ё', U'W', U'7', U'«', U'—', U'…', U'№', U'▲', U'▼', U'×', U'°'}) {
            EXPECT_NE(TTF_GlyphIsProvided32(font, kept), 0) << "U+" << std::hex << kept;
        }
        for (Uint32 cut : {U'漢', U'ש', U'α'})
            EXPECT_EQ(TTF_GlyphIsProvided32(font, cut), 0) << "U+" << std::hex << cut;

        Surface known = Render(font, "Ж");
        Surface mixed = Render(font, "Ж漢");
        ASSERT_TRUE(known && mixed) << TTF_GetError();
        ASSERT_GT(mixed->w, known->w) << "the missing character takes room";
        EXPECT_GT(InkBetween(*mixed, known->w, mixed->w), 20) << "and shows the .notdef box there";
        EXPECT_GT(cache.Width("Ж漢Ж", TextRunStyle{32, bold, false, {}}),
                  cache.Width("ЖЖ", TextRunStyle{32, bold, false, {}}));
    }
}

}  // namespace
}  // namespace propwash::platform
