// The menu scene's running costs on the null renderer: one frame of the menu with every plane owned
// and the statistics window built (goal: under 1 ms), and LoadGame, which runs on every panel close,
// with 50 planes (goal: under 5 ms). On a landscape phone (844×390 points at three pixels a point,
// with and without a notch's safe-area insets) a frame of the menu and of the collection, and the
// screen-shape layout's own share of it.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/content/GameContent.h"
#include "game/content/PlaneCatalogue.h"
#include "game/menu/Menu.h"
#include "game/menu/ScreenShapeLayout.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "game/stats/StatisticsPanel.h"
#include "host/SceneDrawer.h"
#include "prefs/PlayerPrefs.h"
#include "render/NullRenderer.h"
#include "scenes/MenuSceneBuilder.h"
#include "shared/Log.h"

namespace {

using namespace propwash;

constexpr double kFrame = 1.0 / 60.0;

// The shipped content with the catalogue grown to the largest size the game allows (50 planes):
// the last planes are copies of early ones under new ids.
const GameContent& FiftyPlanes() {
    static const GameContent content = [] {
        std::ifstream in(PlaneCatalogue::ContentDirectory() + "/planes.json");
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json document = nlohmann::json::parse(text.str());
        nlohmann::json& planes = document["planes"];
        for (int id = static_cast<int>(planes.size()), copy = 1; id < PlaneCatalogue::kMaxPlanes; ++id, ++copy) {
            nlohmann::json plane = planes[static_cast<std::size_t>(copy)];
            plane["id"] = id;
            planes.push_back(plane);
        }
        GameContent loaded;
        std::string error;
        if (!loaded.Load(error) || !loaded.planes.LoadFromText(document.dump())) {
            Log::Error("bench: " + error + loaded.planes.Error());
            std::abort();
        }
        return loaded;
    }();
    return content;
}

// A player who owns every plane and has flown each of them.
void StoreVeteran(int planes) {
    platform::PlayerPrefs::Install(nullptr);
    PlayerPrefsSafe::SetInt(keys::Changelog, Menu::kChangelogVersion);
    PlayerPrefsSafe::SetFloat(keys::Money, 1.5e6f);
    PlayerPrefsSafe::SetFloat(keys::TotalGamesPlayer, 10.0f * static_cast<float>(planes));
    PlayerPrefsSafe::SetFloat(keys::TotalTimePlayer, 6000.0f);
    PlayerPrefsSafe::SetFloat(keys::TotalScorePlayer, 3.0e6f);
    for (int id = 0; id < planes; ++id) {
        PlayerPrefsSafe::SetBool(keys::IsPlaneBuyed[id], true);
        PlayerPrefsSafe::SetFloat(keys::Experience[id], 1000.0f * static_cast<float>(id));
        PlayerPrefsSafe::SetFloat(keys::TotalGames[id], 10.0f);
        PlayerPrefsSafe::SetFloat(keys::TotalTime[id], 120.0f);
        PlayerPrefsSafe::SetFloat(keys::TotalScore[id], 60000.0f);
    }
    for (int hangar = 0; hangar < MenuSceneBuilder::kStatisticsHangarKinds; ++hangar) {
        PlayerPrefsSafe::SetFloat(keys::TotalOpens[hangar], 4.0f);
    }
}

struct MenuFixture {
    explicit MenuFixture(bool phone = false, bool notch = false) {
        if (phone) {
            engine.SetScreenSize(2532, 1170);
            engine.SetPixelsPerPoint(3.0f);
            if (notch) engine.SetSafeAreaInsets({47.0f, 0.0f, 47.0f, 21.0f});
        }
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // silent, and no sound card needed
        Log::SetMinimumLevel(Log::Level::Warning);
        platform::Clock::Set(DateTime::ParseText("15.03.2024 12:00:00"));
        StoreVeteran(FiftyPlanes().planes.Count());
        engine.RegisterSceneBuilder(MenuSceneBuilder::kSceneIndex, [](platform::Scene& scene) {
            MenuSceneBuilder::Build(scene, FiftyPlanes());
        });
        engine.LoadSceneNow(MenuSceneBuilder::kSceneIndex);
        for (int i = 0; i < 10; ++i) engine.Frame(kFrame);  // started, the model shown, the routines done
        menu = engine.scene().Find("MenuManager")->GetComponent<Menu>();
    }

    platform::Engine engine;
    Menu* menu = nullptr;
};

void BM_MenuFrame(benchmark::State& state) {
    MenuFixture fixture;
    platform::NullRenderer screen;
    platform::SceneDrawer drawer;
    for (auto _ : state) {
        fixture.engine.Frame(kFrame);
        drawer.Draw(fixture.engine.scene(), screen);
    }
    state.counters["planes"] = fixture.menu->PlanesNumber();
    state.counters["objects"] = fixture.engine.scene().objectCount();
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

// The same frame with the statistics window open on its plane tab.
void BM_MenuFrameWithStatisticsOpen(benchmark::State& state) {
    MenuFixture fixture;
    fixture.menu->OnStatisticsButtonCLick();
    fixture.engine.scene().Find("MenuManager")->GetComponent<StatisticsPanel>()->OnPlaneStatisticsButtonClicked();
    fixture.engine.Frame(kFrame);
    platform::NullRenderer screen;
    platform::SceneDrawer drawer;
    for (auto _ : state) {
        fixture.engine.Frame(kFrame);
        drawer.Draw(fixture.engine.scene(), screen);
    }
}
BENCHMARK(BM_MenuFrameWithStatisticsOpen)->Unit(benchmark::kMicrosecond);

void BM_LoadGame50Planes(benchmark::State& state) {
    MenuFixture fixture;
    for (auto _ : state) {
        fixture.menu->LoadGame();
        // The replaced cards leave at the end of the frame; that frame is not part of the figure.
        state.PauseTiming();
        fixture.engine.Frame(kFrame);
        state.ResumeTiming();
    }
    state.counters["planes"] = fixture.menu->PlanesNumber();
}
BENCHMARK(BM_LoadGame50Planes)->Unit(benchmark::kMillisecond);

double CollectionShown(MenuFixture& fixture) {
    const platform::GameObject* collection = fixture.engine.scene().Find("AviatecaPanel");
    return collection && collection->activeInHierarchy() ? 1.0 : 0.0;
}

// Arguments: the collection open (0/1), a notch's insets (0/1).
void BM_PhoneMenuFrame(benchmark::State& state) {
    MenuFixture fixture(true, state.range(1) != 0);
    if (state.range(0) != 0) fixture.menu->OnAviatecaButtonCLick();
    for (int i = 0; i < 3; ++i) fixture.engine.Frame(kFrame);
    platform::NullRenderer screen(2532, 1170);
    platform::SceneDrawer drawer;
    for (auto _ : state) {
        fixture.engine.Frame(kFrame);
        drawer.Draw(fixture.engine.scene(), screen);
    }
    state.counters["objects"] = fixture.engine.scene().objectCount();
    state.counters["collection"] = CollectionShown(fixture);
}
BENCHMARK(BM_PhoneMenuFrame)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The layout's own pass after a frame in which nothing changed: what each frame pays for it.
void BM_PhoneLayoutPass(benchmark::State& state) {
    MenuFixture fixture(true, state.range(1) != 0);
    if (state.range(0) != 0) fixture.menu->OnAviatecaButtonCLick();
    for (int i = 0; i < 3; ++i) fixture.engine.Frame(kFrame);
    auto* layout = fixture.engine.scene().FindObjectOfType<ScreenShapeLayout>();
    for (auto _ : state) layout->LateUpdate();
}
BENCHMARK(BM_PhoneLayoutPass)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
