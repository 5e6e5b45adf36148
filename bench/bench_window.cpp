// The game in a real window at 60 frames a second, on each of the two drawing paths: SDL's
// accelerated renderer ("gpu") and the game's own software canvas ("software"). Each run paces 600
// frames of the menu or of an autopilot flight to 60 fps as the window loop does and reports the
// frames it reached per second (fps) and the CPU the process used meanwhile, in cores (cpu_cores,
// every thread counted: Mesa's llvmpipe draws on threads of its own).
// Needs a display of at least 1920×1080: bench/window-figures runs it under Xvfb on 1 and 2 cores.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "base/Clock.h"
#include "bench/support/BenchContent.h"
#include "base/DateTime.h"
#include "shared/Log.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "game/content/GameContent.h"
#include "game/flight/GameManager.h"
#include "host/Autopilot.h"
#include "host/SceneDrawer.h"
#include "host/WindowLoop.h"
#include "prefs/PlayerPrefs.h"
#include "render/WindowRenderer.h"
#include "scenes/FlightLaunch.h"
#include "scenes/FlightSceneBuilder.h"
#include "scenes/MenuSceneBuilder.h"

namespace {

using namespace propwash;
using SteadyClock = std::chrono::steady_clock;

constexpr int kFrames = 600;
constexpr int kWarmUpFrames = 120;
constexpr int kBenchPlane = 17;  // a fast propeller plane: dense traffic
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

enum class Scene { Menu, Flight };

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

const GameContent& Content() { return bench::ShippedContent(); }

void OpenScene(platform::Engine& engine, Scene scene) {
    platform::PlayerPrefs::Install(nullptr);
    platform::Random::InitState(7);
    if (scene == Scene::Menu) {
        RegisterMenuScene(Content());
        engine.LoadSceneNow(MenuSceneBuilder::kSceneIndex);
        return;
    }
    RegisterFlightScene(Content());
    std::string error;
    if (!FlightLaunch::PreparePlane(Content().planes, kBenchPlane, error)) std::abort();
    engine.LoadSceneNow(FlightSceneBuilder::kSceneIndex);
    platform::Autopilot::SetEnabled(true);
}

// One frame as the window loop runs it, paced to 60 fps.
void PacedFrame(platform::Engine& engine, platform::WindowRenderer& window, platform::SceneDrawer& drawer,
                platform::WindowEvents& events) {
    const SteadyClock::time_point start = SteadyClock::now();
    window.PumpEvents(events);
    platform::Autopilot::SteerBeforeFrame(engine);
    engine.Frame(1.0 / 60.0);
    drawer.Draw(engine.scene(), window);
    if (platform::GameObject* object = engine.scene().Find("GameManager")) {
        GameManager* manager = object->GetComponent<GameManager>();
        if (manager && manager->IsTheEnd() && !platform::SceneManager::IsLoadPending()) manager->Restart();
    }
    std::this_thread::sleep_until(start + std::chrono::duration_cast<SteadyClock::duration>(
                                              std::chrono::duration<double>(platform::WindowLoop::FramePeriod(60))));
}

void BM_WindowAt60Fps(benchmark::State& state, Scene scene, platform::RendererChoice renderer) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Log::SetMinimumLevel(Log::Level::Warning);
    platform::Clock::Set(DateTime::ParseText("15.03.2024 12:00:00"));
    platform::WindowOptions options;
    options.size = platform::WindowSize{kScreenWidth, kScreenHeight};
    options.renderer = renderer;
    std::unique_ptr<platform::WindowRenderer> window = platform::WindowRenderer::Create(options);
    if (!window) {
        state.SkipWithError("no window: run under a display of 1920x1080 (bench/window-figures)");
        return;
    }
    {
        platform::Engine engine;
        engine.SetScreenSize(window->Width(), window->Height());
        OpenScene(engine, scene);
        platform::SceneDrawer drawer;
        platform::WindowEvents events;
        for (int i = 0; i < kWarmUpFrames; ++i) PacedFrame(engine, *window, drawer, events);
        const SteadyClock::time_point start = SteadyClock::now();
        const double cpuStart = ProcessCpuSeconds();
        for (auto _ : state) PacedFrame(engine, *window, drawer, events);
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        state.counters["fps"] = static_cast<double>(state.iterations()) / seconds;
        state.counters["cpu_cores"] = (ProcessCpuSeconds() - cpuStart) / seconds;
        state.SetLabel(window->RendererName() + " " + std::to_string(window->Width()) + "x" +
                       std::to_string(window->Height()));
        platform::Autopilot::SetEnabled(false);
    }
}

BENCHMARK_CAPTURE(BM_WindowAt60Fps, menu_software, Scene::Menu, platform::RendererChoice::Software)
    ->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowAt60Fps, menu_gpu, Scene::Menu, platform::RendererChoice::Gpu)
    ->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowAt60Fps, flight_software, Scene::Flight, platform::RendererChoice::Software)
    ->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowAt60Fps, flight_gpu, Scene::Flight, platform::RendererChoice::Gpu)
    ->Iterations(kFrames)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
