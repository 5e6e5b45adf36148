// The flight scene's cost.
// BM_LongAutopilotFlight: ten minutes of game time flown by the autopilot on the null renderer, one
// frame per 1/60 s as the headless driver runs by default (after a crash the flight is restarted,
// as a player would). Reported: simulated seconds per wall second (goal: at least 10,000, so a
// 10-minute flight simulates in under 60 ms) and the crashes on the way.
// BM_OffscreenFlightFrame: CPU time of one frame of a running flight, simulated and drawn by the
// offscreen (software) renderer at 1920×1080 (goal: under 2 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "game/content/GameContent.h"
#include "game/flight/GameManager.h"
#include "host/Autopilot.h"
#include "host/SceneDrawer.h"
#include "prefs/PlayerPrefs.h"
#include "render/OffscreenRenderer.h"
#include "scenes/FlightLaunch.h"
#include "scenes/FlightSceneBuilder.h"

namespace {

using namespace propwash;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kBenchPlane = 17;  // a fast propeller plane: dense traffic

struct Flight {
    GameContent content;
    std::unique_ptr<platform::Engine> engine;

    explicit Flight(std::uint32_t seed) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        platform::PlayerPrefs::Install(nullptr);
        platform::Random::InitState(seed);
        engine = std::make_unique<platform::Engine>();
        std::string error;
        if (!content.Load(error)) std::abort();
        RegisterFlightScene(content);
        if (!FlightLaunch::PreparePlane(content.planes, kBenchPlane, error)) std::abort();
        engine->LoadSceneNow(FlightSceneBuilder::kSceneIndex);
        platform::Autopilot::SetEnabled(true);
    }
    ~Flight() { platform::Autopilot::SetEnabled(false); }

    platform::Ref<GameManager> manager;

    GameManager* Manager() {
        if (!manager) {
            platform::GameObject* object = engine->scene().Find("GameManager");
            manager = object ? object->GetComponent<GameManager>() : nullptr;
        }
        return manager.get();
    }
    void Step() {
        platform::Autopilot::SteerBeforeFrame(*engine);
        engine->Frame(kFrame);
    }
};

// Paints every sprite a flight can show, so that the timed loops measure flying, not painting.
void WarmUp() {
    Flight flight(1);
    for (int i = 0; i < 60 * 120; ++i) flight.Step();
}

void BM_LongAutopilotFlight(benchmark::State& state) {
    WarmUp();
    const double simulatedSeconds = 600.0;
    const int frames = static_cast<int>(simulatedSeconds / kFrame);
    int crashes = 0;
    std::uint32_t seed = 11;
    for (auto _ : state) {
        state.PauseTiming();
        Flight flight(seed++);
        state.ResumeTiming();
        for (int i = 0; i < frames; ++i) {
            flight.Step();
            GameManager* manager = flight.Manager();
            if (manager && manager->IsTheEnd() && !platform::SceneManager::IsLoadPending()) {
                ++crashes;
                manager->Restart();
            }
        }
    }
    state.counters["sim_x_realtime"] =
        benchmark::Counter(simulatedSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["crashes_per_10min"] =
        benchmark::Counter(static_cast<double>(crashes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LongAutopilotFlight)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OffscreenFlightFrame(benchmark::State& state) {
    WarmUp();
    auto renderer = platform::OffscreenRenderer::Create(1920, 1080);
    if (!renderer) {
        state.SkipWithError("the offscreen renderer cannot be made");
        return;
    }
    Flight flight(5);
    platform::SceneDrawer drawer;
    for (int i = 0; i < 60 * 5; ++i) flight.Step();  // traffic on screen
    for (auto _ : state) {
        flight.Step();
        drawer.Draw(flight.engine->scene(), *renderer);
        GameManager* manager = flight.Manager();
        if (manager && manager->IsTheEnd() && !platform::SceneManager::IsLoadPending()) manager->Restart();
    }
}
BENCHMARK(BM_OffscreenFlightFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
