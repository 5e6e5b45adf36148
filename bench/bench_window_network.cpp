// The window's frames while the game talks to propwash-server over a slow network: a player's round
// (a guest login, 30 s idle in the menu, Play → a crash → «В меню», the shop, the tasks panel), the
// frames paced to 60 fps as the window loop runs them, the backend reached over HTTP at
// PROPWASH_BENCH_SERVER (bench/network-figures puts tests/web/DelayProxy.mjs before it, adding
// 300 ms each way or none). Last the proxy is told to stop answering (SIGUSR1 to the process in
// PROPWASH_BENCH_PROXY_PID) and the seconds to «Офлайн» are taken. Reported per part: the longest
// frame (the time from one frame's start to the next's) and the frames over 50 ms, and the same by
// the main thread's own processor time, so a frame made long by waiting (blocked, or ready while
// other processes held the game's cores) tells itself from one made long by its work.
// Needs a display of 1920×1080 and those two variables; skips otherwise.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/BenchContent.h"
#include "engine/Engine.h"
#include "host/ButtonLocator.h"
#include "host/SceneDrawer.h"
#include "host/SceneDump.h"
#include "host/WindowLoop.h"
#include "online/embedded/BackendClients.h"
#include "online/CredentialStore.h"
#include "online/DeviceInfo.h"
#include "prefs/MemoryPreferenceStore.h"
#include "prefs/PlayerPrefs.h"
#include "render/WindowRenderer.h"
#include "scenes/SceneRegistry.h"
#include "scenes/StartSceneBuilder.h"
#include "shared/Log.h"

namespace {

using namespace propwash;
using SteadyClock = std::chrono::steady_clock;
using Snapshot = nlohmann::json;

constexpr double kSlowFrameSeconds = 0.050;
constexpr double kPartTimeoutSeconds = 30.0;

std::optional<std::string> Label(const Snapshot& shown, const std::string& path) {
    for (const auto& label : shown["labels"]) {
        if (label["path"] == path) return label["text"].get<std::string>();
    }
    return std::nullopt;
}

bool HasButton(const Snapshot& shown, const std::string& handler) {
    for (const auto& button : shown["buttons"]) {
        if (button["handler"] == handler && !button["blocked"].get<bool>()) return true;
    }
    return false;
}

// The calling thread's processor time and its context switches: a voluntary one is a wait (a lock,
// a socket, the X server), an involuntary one a preemption by another runnable thread.
struct ThreadTimes {
    double cpuSeconds = 0.0;
    long waits = 0;
    long preemptions = 0;

    static ThreadTimes Now() {
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return {static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9, usage.ru_nvcsw,
                usage.ru_nivcsw};
    }
};

// The game in a window, frame by frame, with the start time and the main thread's times of every
// frame kept.
class PacedWindow {
public:
    PacedWindow(platform::Engine& engine, platform::WindowRenderer& window) : _engine(engine), _window(window) {}

    void Frame() {
        const SteadyClock::time_point start = SteadyClock::now();
        const ThreadTimes before = ThreadTimes::Now();
        _starts.push_back(start);
        _times.push_back(before);
        _window.PumpEvents(_events);
        for (const auto& event : _pending.mouse) _events.mouse.push_back(event);
        _pending.Clear();
        platform::WindowLoop::FeedInput(_events, _engine, _window.Width(), _window.Height());
        _engine.Frame(_previous ? std::chrono::duration<double>(start - *_previous).count() : 1.0 / 60.0);
        _previous = start;
        _drawer.Draw(_engine.scene(), _window);
        const double worked = std::chrono::duration<double>(SteadyClock::now() - start).count();
        if (worked > kSlowFrameSeconds) {
            // Which frames were slow, for telling a scene change from anything else, and whether the
            // main thread worked all that time or waited.
            const ThreadTimes after = ThreadTimes::Now();
            Log::Error("bench: frame " + std::to_string(_starts.size()) + " took " +
                       std::to_string(static_cast<int>(worked * 1000)) + " ms in scene " +
                       std::to_string(_engine.activeSceneIndex()) + ", " +
                       std::to_string(static_cast<int>((after.cpuSeconds - before.cpuSeconds) * 1000)) +
                       " ms of them on a core; " + std::to_string(after.waits - before.waits) + " waits, " +
                       std::to_string(after.preemptions - before.preemptions) + " preemptions");
        }
        std::this_thread::sleep_until(start +
                                      std::chrono::duration_cast<SteadyClock::duration>(
                                          std::chrono::duration<double>(platform::WindowLoop::FramePeriod(60))));
    }
    Snapshot Shown() const { return Snapshot::parse(platform::SceneDump::Json(_engine.scene(), 0.0)); }
    // Runs frames until `done` holds (looked at every 15 frames); false after the part's time limit.
    bool FramesUntil(const std::function<bool(const Snapshot&)>& done) {
        const auto limit = SteadyClock::now() + std::chrono::duration<double>(kPartTimeoutSeconds);
        for (int frame = 0; SteadyClock::now() < limit; ++frame) {
            Frame();
            if (frame % 15 == 0 && done(Shown())) return true;
        }
        return false;
    }
    void FramesFor(double seconds) {
        const auto until = SteadyClock::now() + std::chrono::duration<double>(seconds);
        while (SteadyClock::now() < until) Frame();
    }
    // A click at the button's centre, as a player's: down in one frame, up in the next.
    bool Tap(const std::string& handler) {
        if (!FramesUntil([&](const Snapshot& shown) { return HasButton(shown, handler); })) {
            Log::Error("bench: no " + handler + " button; the window shows " + Shown().dump().substr(0, 3000));
            return false;
        }
        auto centre =
            platform::ButtonLocator::OutputCentre(_engine.scene(), handler, 0, _window.Width(), _window.Height());
        if (!centre) return false;
        _pending.mouse.push_back({platform::MouseAction::Down, centre->x, centre->y});
        Frame();
        _pending.mouse.push_back({platform::MouseAction::Up, centre->x, centre->y});
        Frame();
        return true;
    }
    std::size_t FrameCount() const { return _starts.size(); }
    struct Figures {
        double longest = 0.0;
        int slow = 0;
        // By the main thread's processor time alone (the pacing sleep takes none).
        double longestWork = 0.0;
        int slowWork = 0;
    };
    // The longest frame and the frames over 50 ms among those from `first` on.
    Figures FiguresSince(std::size_t first) const {
        Figures figures;
        for (std::size_t i = first + 1; i < _starts.size(); ++i) {
            const double seconds = std::chrono::duration<double>(_starts[i] - _starts[i - 1]).count();
            const double work = _times[i].cpuSeconds - _times[i - 1].cpuSeconds;
            figures.longest = std::max(figures.longest, seconds);
            figures.slow += seconds > kSlowFrameSeconds ? 1 : 0;
            figures.longestWork = std::max(figures.longestWork, work);
            figures.slowWork += work > kSlowFrameSeconds ? 1 : 0;
        }
        return figures;
    }

private:
    platform::Engine& _engine;
    platform::WindowRenderer& _window;
    platform::WindowEvents _events;
    platform::WindowEvents _pending;
    platform::SceneDrawer _drawer;
    std::optional<SteadyClock::time_point> _previous;
    std::vector<SteadyClock::time_point> _starts;
    std::vector<ThreadTimes> _times;
};

bool InstallServices(const std::string& serverUrl, const std::filesystem::path& directory) {
    platform::BackendClientOptions options;
    options.serverUrl = serverUrl;
    options.dataDirectory = directory.string();
    std::string error;
    auto client = platform::BackendClients::Create(options, &error);
    if (!client) return false;
    AccountServices services;
    services.client = std::move(client);
    services.credentials = std::make_shared<platform::CredentialStore>(directory);
    services.device = std::make_shared<platform::DeviceInfo>(directory);
    StartSceneBuilder::SetServices(std::move(services));
    return true;
}

void BM_WindowRoundOnTheNetwork(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Log::SetMinimumLevel(Log::Level::Error);
    const char* server = std::getenv("PROPWASH_BENCH_SERVER");
    const char* proxyPid = std::getenv("PROPWASH_BENCH_PROXY_PID");
    if (!server || !proxyPid) {
        state.SkipWithError("set PROPWASH_BENCH_SERVER and PROPWASH_BENCH_PROXY_PID (bench/network-figures)");
        return;
    }
    platform::WindowOptions options;
    options.size = platform::WindowSize{1920, 1080};
    std::unique_ptr<platform::WindowRenderer> window = platform::WindowRenderer::Create(options);
    if (!window) {
        state.SkipWithError("no window: run under a display of 1920x1080 (bench/network-figures)");
        return;
    }
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("propwash-bench-network-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    for (auto _ : state) {
        platform::PlayerPrefs::Install(std::make_unique<platform::MemoryPreferenceStore>());
        if (!InstallServices(server, directory)) {
            state.SkipWithError("the backend cannot be used");
            break;
        }
        platform::Engine engine;
        engine.SetScreenSize(window->Width(), window->Height());
        RegisterAllScenes(bench::ShippedContent());
        engine.LoadSceneNow(0);
        PacedWindow paced(engine, *window);
        auto part = [&](const char* name, const std::function<bool()>& body) {
            const std::size_t first = paced.FrameCount();
            const auto started = SteadyClock::now();
            const bool ok = body();
            const PacedWindow::Figures figures = paced.FiguresSince(first);
            state.counters[std::string(name) + "_longest_ms"] = figures.longest * 1000.0;
            state.counters[std::string(name) + "_over50"] = figures.slow;
            state.counters[std::string(name) + "_longest_work_ms"] = figures.longestWork * 1000.0;
            state.counters[std::string(name) + "_work_over50"] = figures.slowWork;
            state.counters[std::string(name) + "_s"] =
                std::chrono::duration<double>(SteadyClock::now() - started).count();
            if (!ok) state.SkipWithError((std::string(name) + " did not finish").c_str());
            return ok;
        };
        auto menuLoggedIn = [](const Snapshot& shown) {
            return shown["scene"] == 1 && Label(shown, "Canvas/TopBar/AccountButton/Text") == "Сменить аккаунт";
        };
        paced.FramesFor(1.0);
        bool ok =
            part("login", [&] { return paced.Tap("OnPlayAsGuestButtonClicked") && paced.FramesUntil(menuLoggedIn); });
        if (ok && HasButton(paced.Shown(), "OnChangelogEscapeButtonClick")) paced.Tap("OnChangelogEscapeButtonClick");
        ok = ok && part("idle30s", [&] {
                 paced.FramesFor(30.0);
                 return true;
             });
        ok = ok && part("flight", [&] {
                 return paced.Tap("OnPlayButtonClick") && paced.FramesUntil([](const Snapshot& s) {
                     return Label(s, "Canvas/ScoreTable/Window/ResultsText").has_value();
                 }) && paced.Tap("ToMenu") &&
                        paced.FramesUntil([](const Snapshot& s) { return s["scene"] == 1; });
             });
        ok = ok && part("shop", [&] {
                 // While the winter hangar's free opening waits, the menu opens with the gift window, whose
                 // button opens the shop.
                 const bool gift = HasButton(paced.Shown(), "OpenNewYearGift");
                 if (!paced.Tap(gift ? "OpenNewYearGift" : "OnShopButtonCLick")) return false;
                 paced.FramesFor(3.0);
                 return paced.Tap("OnShopEscapeButtonClick");
             });
        ok = ok && part("tasks", [&] {
                 if (!paced.Tap("OnTasksButtonCLick")) return false;
                 paced.FramesFor(3.0);
                 return paced.Tap("OnTasksEscapeButtonClick");
             });
        ok = ok && part("silent", [&] {
                 kill(static_cast<pid_t>(std::atoll(proxyPid)), SIGUSR1);
                 const bool offline = paced.FramesUntil(
                     [](const Snapshot& s) { return Label(s, "Canvas/TopBar/OfflineMarker/Text").has_value(); });
                 kill(static_cast<pid_t>(std::atoll(proxyPid)), SIGUSR2);
                 return offline;
             });
        StartSceneBuilder::SetServices({});
    }
    std::filesystem::remove_all(directory);
}

BENCHMARK(BM_WindowRoundOnTheNetwork)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
