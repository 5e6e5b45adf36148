// One engine frame of a 1000-object scene, each object with a component doing a trivial Update,
// on a backend that draws nothing. Goal: under 50 µs a frame.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "host/SceneDrawer.h"

namespace {

using namespace propwash::platform;

class Spinner : public Component {
public:
    void Update() override { angle += 0.25f; }
    float angle = 0.0f;
};

// The null renderer's behaviour: nothing to draw, so the drawer skips the frame.
class NothingBackend : public RenderBackend {
public:
    int Width() const override { return 1920; }
    int Height() const override { return 1080; }
    bool DrawsAnything() const override { return false; }
    void BeginFrame(Color) override {}
    void DrawSprite(const Sprite&, PixelRect, float, bool, Color) override {}
    void FillRect(PixelRect, Color) override {}
    void DrawText(std::string_view, PixelRect, const TextStyle&) override {}
    void SetClip(std::optional<PixelRect>) override {}
    void EndFrame() override {}
    bool SavePng(const std::string&) override { return false; }
};

void BM_FrameOf1000Objects(benchmark::State& state) {
    Engine engine;
    engine.RegisterSceneBuilder(0, [](Scene& scene) {
        for (int i = 0; i < 1000; ++i) scene.CreateObject("Object")->AddComponent<Spinner>();
    });
    engine.LoadSceneNow(0);
    NothingBackend backend;
    SceneDrawer drawer;
    engine.Frame(1.0 / 60.0);  // every Start done
    for (auto _ : state) {
        engine.Frame(1.0 / 60.0);
        drawer.Draw(engine.scene(), backend);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FrameOf1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
