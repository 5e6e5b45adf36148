// CPU time of one offscreen frame of a busy flight scene: ~30 sprites (planes, coins, clouds,
// panels; some turned, flipped or tinted), ~20 labels that are already cached, a few filled
// rectangles. Sizes follow the 1920x1080 reference layout scaled to the output, as the game draws.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "shared/Log.h"
#include "render/OffscreenRenderer.h"
#include "render/SdlCanvas.h"

#include <SDL.h>

using namespace propwash::platform;

namespace {

// Builds a picture in memory, so the benchmark needs no image files. The seed only shifts the
// colours; the shape depends on width and height alone.
std::shared_ptr<Sprite> MakeSprite(const std::string& name, int width, int height, std::uint32_t seed) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->width = width;
    sprite->height = height;
    // Widening to size_t before multiplying keeps the product out of int arithmetic; the index
    // below does the same.
    sprite->pixels.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // An ellipse with soft edges: transparent corners like the game's procedural art.
            float dx = (x - width / 2.0f) / (width / 2.0f);
            // dx and dy run from -1 to about 1 across the picture, so d is the squared distance
            // from the centre and reaches 1 on the ellipse's edge.
            float dy = (y - height / 2.0f) / (height / 2.0f);
            float d = dx * dx + dy * dy;
            // Opaque up to d = 0.8, then a linear fade to 0 at d = 1: d = 0.9 gives 0.1 * 5 * 255,
            // about 127. The blended rim and the empty corners make the renderer handle partial
            // and zero alpha as well as solid pixels.
            auto alpha = static_cast<std::uint8_t>(d >= 1 ? 0 : d > 0.8f ? (1 - d) * 5 * 255 : 255);
            sprite->pixels[std::size_t(y) * width + x] =
                Sprite::Rgba(static_cast<std::uint8_t>(seed * 37 + x), static_cast<std::uint8_t>(seed * 91 + y),
                             static_cast<std::uint8_t>(seed * 13), alpha);
        }
    }
    return sprite;
}

// One sprite to draw. The pointer is shared so that several draws can use the same picture, as the
// coins do.
struct SpriteDraw {
    std::shared_ptr<Sprite> sprite;
    PixelRect rect;  // reference pixels
    float rotation;
    bool flip;
    Color tint;
};

struct LabelDraw {
    std::string text;
    PixelRect box;  // reference pixels
    TextStyle style;
};

struct Scene {
    std::vector<SpriteDraw> sprites;
    std::vector<LabelDraw> labels;
    std::vector<std::pair<PixelRect, Color>> rects;
};

// Lays out the same scene on every call, with no randomness, so runs stay comparable. It holds 30
// sprites, or 31 with the background, which goes in first because sprites are drawn in list order.
Scene BuildScene(bool withBackground) {
    Scene scene;
    if (withBackground) {
        scene.sprites.push_back({MakeSprite("sky", 512, 288, 1), {0, 0, 1920, 1080}, 0, false, Color::White()});
    }
    for (int i = 0; i < 10; ++i) {  // opponents and the player's plane, some banking
        // Each plane has a picture of its own. The angle cycles through -12, 0 and 12, and even
        // planes are flipped: i = 5 lands at x 950, y 370, turned by 12 and not flipped.
        scene.sprites.push_back({MakeSprite("plane" + std::to_string(i), 220, 110, 2 + i),
                                 {150.0f + i * 160, 200.0f + (i % 4) * 170, 220, 110}, (i % 3) * 12.0f - 12.0f,
                                 i % 2 == 0, Color::White()});
    }
    // Made once outside the loop: ten draws of one picture, unlike the planes, clouds and buttons.
    auto coin = MakeSprite("coin", 64, 64, 20);
    for (int i = 0; i < 10; ++i) {
        scene.sprites.push_back({coin, {100.0f + i * 170, 900, 64, 64}, 0, false, Color::White()});
    }
    for (int i = 0; i < 5; ++i) {  // clouds, half transparent
        scene.sprites.push_back({MakeSprite("cloud" + std::to_string(i), 360, 180, 30 + i),
                                 {i * 380.0f, 60.0f + (i % 2) * 80, 360, 180}, 0, false, Color{1, 1, 1, 0.7f}});
    }
    for (int i = 0; i < 5; ++i) {  // buttons and frames
        scene.sprites.push_back({MakeSprite("button" + std::to_string(i), 300, 100, 40 + i),
                                 {60.0f + i * 360, 960, 300, 100}, 0, false, Color{0.9f, 0.9f, 1, 1}});
    }
    const char* texts[] = {"Очки: 12500", "Рекорд: 48210", "Монеты: 350", "Скорость: 420 км/ч", "Пауза",
                           "В меню", "Продолжить", "Уровень 7", "Опыт 1200 / 2000", "Дистанция 15.3 км",
                           "Як-3", "Ла-5ФН", "Spitfire Mk IX", "Bf 109 G-6", "P-51D Mustang",
                           "Совет:\nНелётная погода ухудшает лётные характеристики самолёта на 5%",
                           "<color=#FFD700>Редкий</color> самолёт", "x2", "60 кадров/с", "Сохранено"};
    // Four columns by five rows; i = 7 goes to x 1450, y 220 at 46 px. The bound must match the
    // number of texts.
    for (int i = 0; i < 20; ++i) {
        TextStyle style;
        style.fontPx = 28.0f + (i % 4) * 6;
        style.color = Color::White();
        // Index 16 is the text with the colour tag, so this number must follow if the list is
        // reordered.
        style.richText = i == 16;
        scene.labels.push_back({texts[i], {40.0f + (i % 4) * 470, 40.0f + (i / 4) * 180, 440, 140}, style});
    }
    scene.rects.push_back({{0, 0, 1920, 120}, Color{0, 0, 0, 0.35f}});
    scene.rects.push_back({{600, 400, 720, 300}, Color{0.1f, 0.1f, 0.2f, 0.6f}});
    return scene;
}

// Draws sprites, then rectangles, then labels, so the translucent panels darken the sprites but
// not the text. The two targets open a frame with different calls, and if constexpr compiles only
// the one that the target has.
template <typename Target>
void DrawFrame(Target& renderer, const Scene& scene, float scale) {
    auto scaled = [scale](PixelRect r) { return PixelRect{r.x * scale, r.y * scale, r.w * scale, r.h * scale}; };
    if constexpr (std::is_same_v<Target, SdlCanvas>) {
        renderer.Clear(Color{0.45f, 0.65f, 0.9f, 1});
    } else {
        renderer.BeginFrame(Color{0.45f, 0.65f, 0.9f, 1});
    }
    for (const SpriteDraw& draw : scene.sprites) {
        renderer.DrawSprite(*draw.sprite, scaled(draw.rect), draw.rotation, draw.flip, draw.tint);
    }
    for (const auto& [rect, color] : scene.rects) renderer.FillRect(scaled(rect), color);
    for (const LabelDraw& label : scene.labels) {
        // A copy, because the scene is reused for every frame and scaling it in place would shrink
        // the text again each time.
        TextStyle style = label.style;
        style.fontPx *= scale;
        style.tagSizeScale = scale;
        renderer.DrawText(label.text, scaled(label.box), style);
    }
    renderer.EndFrame();
}

// The benchmark argument is the output width; the height follows at 16:9, so 1280 gives 720 and a
// scale of 2/3. Creating the renderer and building the scene stay outside the timed loop.
void RenderFrame(benchmark::State& state, bool withBackground) {
    propwash::Log::SetMinimumLevel(propwash::Log::Level::Error);
    int width = static_cast<int>(state.range(0));
    int height = width * 9 / 16;
    auto renderer = OffscreenRenderer::Create(width, height);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    Scene scene = BuildScene(withBackground);
    float scale = width / 1920.0f;
    DrawFrame(*renderer, scene, scale);  // uploads the sprites and rasterises the labels once
    for (auto _ : state) DrawFrame(*renderer, scene, scale);
    state.counters["sprites"] = static_cast<double>(scene.sprites.size());
    state.counters["labels"] = static_cast<double>(scene.labels.size());
}

// The same frame through the SDL canvas on SDL's own software renderer (what a GPU-less window
// would cost without the software canvas), for comparison.
void BM_SdlSoftwareRendererFrame(benchmark::State& state) {
    propwash::Log::SetMinimumLevel(propwash::Log::Level::Error);
    int width = static_cast<int>(state.range(0));
    int height = width * 9 / 16;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* sdlRenderer = SDL_CreateSoftwareRenderer(surface);
    {
        // The inner block destroys the canvas before the renderer it draws through is destroyed
        // below.
        SdlCanvas canvas(sdlRenderer, FontFiles::Default());
        canvas.SetOutputSize(width, height);
        Scene scene = BuildScene(false);
        float scale = width / 1920.0f;
        DrawFrame(canvas, scene, scale);
        for (auto _ : state) DrawFrame(canvas, scene, scale);
    }
    // The renderer draws into the surface without owning it, so it goes first and the surface is
    // freed separately.
    SDL_DestroyRenderer(sdlRenderer);
    SDL_FreeSurface(surface);
}

void BM_OffscreenFrame(benchmark::State& state) { RenderFrame(state, false); }
void BM_OffscreenFrameWithFullScreenBackground(benchmark::State& state) { RenderFrame(state, true); }

}  // namespace

BENCHMARK(BM_OffscreenFrame)->Arg(1280)->Arg(1920)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffscreenFrameWithFullScreenBackground)->Arg(1280)->Arg(1920)->Unit(benchmark::kMillisecond);
// Run at 1280 only, to be read against the 1280 row of BM_OffscreenFrame, which draws the same
// scene without the background.
BENCHMARK(BM_SdlSoftwareRendererFrame)->Arg(1280)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
