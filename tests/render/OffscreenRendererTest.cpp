/*
 * Tests what the renderers add around a canvas: creation, the frame cycle, saving to PNG and the
 * choice of font files. A frame must be begun and ended before SavePng accepts it, and the saved
 * file is decoded again and compared with PixelAt. Failures are expected to return null or false
 * and to leave a log line, which LogCapture counts. Saves go to a temporary directory, so the
 * tests can also check that a failed save leaves nothing behind.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "render/NullRenderer.h"
#include "render/OffscreenRenderer.h"
#include "tests/render/PixelChecks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryDirectory.h"

using propwash::testing::TemporaryDirectory;

using namespace propwash::platform;
using namespace pixel;

namespace {

std::shared_ptr<Sprite> Checker() {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "checker";
    sprite->width = 8;
    sprite->height = 8;
    // Adding the row number shifts the pattern by one on each row: index 0 is blue and 1 is red,
    // while index 8, the start of the second row, is red.
    for (int i = 0; i < 64; ++i) sprite->pixels.push_back(((i / 8) + i) % 2 ? kRed : kBlue);
    return sprite;
}

}  // namespace

TEST(OffscreenRenderer, SavesTheFinishedFrameAsPng) {
    auto renderer = OffscreenRenderer::Create(320, 200);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->Width(), 320);
    EXPECT_EQ(renderer->Height(), 200);
    EXPECT_TRUE(renderer->DrawsAnything());
    TemporaryDirectory directory;
    auto sprite = Checker();
    renderer->BeginFrame(kBackground);
    // The sprite is turned and flipped so that the file holds blended edge pixels and not just
    // flat areas.
    renderer->DrawSprite(*sprite, {0, 0, 100, 100}, 20, true, Color::White());
    TextStyle style;
    style.color = Color::White();
    renderer->DrawText("Снимок", {150, 50, 150, 100}, style);
    renderer->EndFrame();
    std::string path = (directory.Path() / "frame.png").string();
    ASSERT_TRUE(renderer->SavePng(path));

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // SDL_PIXELFORMAT_RGBA32 means the bytes R, G, B, A in memory order on any machine, so the
    // loop can read them one by one whatever format the PNG loaded as.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 320);
    EXPECT_EQ(rgba->h, 200);
    int mismatches = 0;
    int inked = 0;
    for (int y = 0; y < rgba->h; ++y) {
        for (int x = 0; x < rgba->w; ++x) {
            const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
            std::uint32_t fromFile = (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
            // All four channels are compared exactly, because PNG is lossless and the file must
            // hold what PixelAt reports.
            mismatches += fromFile != renderer->PixelAt(x, y);
            inked += fromFile != kBackgroundRgba;
        }
    }
    SDL_FreeSurface(rgba);
    EXPECT_EQ(mismatches, 0);
    // Two blank images would match as well; this bound proves that the drawing reached the file.
    EXPECT_GT(inked, 5000);
}

TEST(OffscreenRenderer, SavingFailsCleanlyWithoutAFinishedFrameOrAWritablePath) {
    auto renderer = OffscreenRenderer::Create(32, 32);
    ASSERT_NE(renderer, nullptr);
    TemporaryDirectory directory;
    LogCapture log;
    EXPECT_FALSE(renderer->SavePng((directory.Path() / "early.png").string()));  // nothing drawn yet
    renderer->BeginFrame(kBackground);
    EXPECT_FALSE(renderer->SavePng((directory.Path() / "mid.png").string()));  // frame half drawn
    renderer->EndFrame();
    // The parent directories do not exist, and SavePng must fail rather than create them.
    EXPECT_FALSE(renderer->SavePng((directory.Path() / "missing" / "dir" / "x.png").string()));
    // Each of the three refusals writes exactly one line.
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_TRUE(std::filesystem::is_empty(directory.Path()));
    // Coordinates outside the frame read as 0, a value no opaque pixel has. Row 32 is the first
    // one past a height of 32.
    EXPECT_EQ(renderer->PixelAt(-1, 0), 0u);
    EXPECT_EQ(renderer->PixelAt(0, 32), 0u);
}

TEST(OffscreenRenderer, RefusesABadSize) {
    LogCapture log;
    // A zero width and a negative height are each refused with null and one log line.
    EXPECT_EQ(OffscreenRenderer::Create(0, 10), nullptr);
    EXPECT_EQ(OffscreenRenderer::Create(10, -1), nullptr);
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(OffscreenRenderer, AMissingFontDrawsNoTextAndSaysSoOnce) {
    // A font that cannot be opened does not stop creation; the failure shows only when text is
    // drawn.
    auto renderer = OffscreenRenderer::Create(64, 64, FontFiles{"/nonexistent/font.ttf", ""});
    ASSERT_NE(renderer, nullptr);
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        renderer->BeginFrame(kBackground);
        renderer->DrawText("text", {0, 0, 64, 64}, TextStyle{20, Color::White()});
        renderer->EndFrame();
    }
    EXPECT_EQ(CountInked(*renderer, 0, 0, 64, 64), 0);
    // Three frames ask for text, yet the missing font is reported just once.
    EXPECT_EQ(log.Lines().size(), 1u);
    // A usable font set afterwards draws again.
    renderer->SetFontFiles(FontFiles::Default());
    renderer->BeginFrame(kBackground);
    renderer->DrawText("text", {0, 0, 64, 64}, TextStyle{20, Color::White()});
    renderer->EndFrame();
    EXPECT_GT(CountInked(*renderer, 0, 0, 64, 64), 0);
}

TEST(FontFiles, ComeFromTheEnvironmentWhenSet) {
    ::setenv("PROPWASH_FONT", "/custom/regular.ttf", 1);
    // Default reads the variable on each call, so this result has the custom path and the one
    // after unsetenv has the standard path.
    FontFiles custom = FontFiles::Default();
    ::unsetenv("PROPWASH_FONT");
    FontFiles standard = FontFiles::Default();
    EXPECT_EQ(custom.regular, "/custom/regular.ttf");
    EXPECT_EQ(custom.bold, "");
    EXPECT_EQ(standard.regular, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_EQ(standard.bold, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
}

TEST(NullRenderer, DrawsNothingAndCannotSave) {
    // The size is kept as given even though nothing is drawn, so layout code can still ask for it,
    // while text measures as zero wide.
    NullRenderer renderer(800, 600);
    EXPECT_FALSE(renderer.DrawsAnything());
    EXPECT_EQ(renderer.Width(), 800);
    EXPECT_EQ(renderer.Height(), 600);
    EXPECT_EQ(renderer.MeasureText("abc", 100, TextStyle{}).width, 0);
    TemporaryDirectory directory;
    LogCapture log;
    EXPECT_FALSE(renderer.SavePng((directory.Path() / "x.png").string()));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(directory.Path()));
}
