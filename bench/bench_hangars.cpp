// The hangars: one opening of the shipped paid hangar end to end, as the confirmation's button starts
// it in a logged-in menu (the roll, grants or compensation, statistics, task progress, the store's
// writes committed to SQLite, the cloud record built and handed to the backend client; goal: under
// 1 ms), and `propwash odds` over a million openings of each shipped hangar (goal: under 5 s on two
// cores: run it under `taskset -c 0,1`).
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>

#include <benchmark/benchmark.h>

#include "base/Clock.h"
#include "bench/support/BenchContent.h"
#include "base/DateTime.h"
#include "base/MainThreadQueue.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectPath.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/content/GameContent.h"
#include "game/hangars/ContainerLoot.h"
#include "game/hangars/OddsCommand.h"
#include "game/menu/Menu.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "online/CredentialStore.h"
#include "online/DeviceInfo.h"
#include "prefs/PlayerPrefs.h"
#include "prefs/SqlitePreferenceStore.h"
#include "scenes/SceneRegistry.h"
#include "scenes/StartSceneBuilder.h"
#include "shared/Log.h"
#include "tests/support/FakeBackendClient.h"
#include "ui/Button.h"

namespace {

using namespace propwash;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kPaidHangar = 1;

const GameContent& Content() { return bench::ShippedContent(); }

// The game from its login scene against the in-memory stand-in backend, logged in as a guest through
// the login screen's button, with its saved state in SQLite in a temporary folder.
class LoggedInMenu {
public:
    LoggedInMenu() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Log::SetMinimumLevel(Log::Level::Warning);
        _folder = std::filesystem::temp_directory_path() / ("propwash-bench-hangars-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_folder);
        platform::MainThreadQueue::Instance().Clear();
        platform::PlayerPrefs::Install(platform::SqlitePreferenceStore::Open(_folder / "prefs.sqlite"));
        platform::Random::InitState(5);
        platform::Clock::Set(DateTime::ParseText("15.03.2024 12:00:00"));
        client = std::make_shared<platform::FakeBackendClient>();
        client->SetClock([] { return platform::Clock::NowInstant(); });
        AccountServices services;
        services.client = client;
        services.credentials = std::make_shared<platform::CredentialStore>(_folder);
        services.device = std::make_shared<platform::DeviceInfo>(_folder);
        services.urlOpener = platform::UrlOpener([](const std::vector<std::string>&) { return true; });
        StartSceneBuilder::SetServices(std::move(services));
        engine = std::make_unique<platform::Engine>();
        RegisterAllScenes(Content());
        engine->LoadSceneNow(StartSceneBuilder::kSceneIndex);
        Frames(2);
        auto* guest = platform::ObjectPath::Find(engine->scene(), "Canvas/LoginPanel/GuestButton");
        if (guest == nullptr || !guest->GetComponent<platform::Button>()->Press()) Fail("no guest button");
        for (int i = 0; i < 600 && (menu() == nullptr || !menu()->IsLogged()); ++i) Frame();
        if (menu() == nullptr || !menu()->IsLogged()) Fail("the guest login did not reach a logged-in menu");
        Frames(30);
        PlayerPrefsSafe::SetFloat(keys::Money, 1.0e9f);
        PlayerPrefsSafe::SetString(keys::DorvelQuillamet, std::string(ContainerLoot::kBonusUsed));
        platform::PlayerPrefs::Commit();
    }
    ~LoggedInMenu() {
        engine.reset();
        StartSceneBuilder::SetServices({});
        platform::PlayerPrefs::Install(nullptr);
        platform::MainThreadQueue::Instance().Clear();
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    void Frame() {
        platform::Clock::Advance(kFrame);
        engine->Frame(kFrame);
        platform::PlayerPrefs::Commit();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    Menu* menu() {
        platform::GameObject* object = engine->scene().Find("MenuManager");
        return object ? object->GetComponent<Menu>() : nullptr;
    }
    ContainerLoot& loot() { return *engine->scene().Find("MenuManager")->GetComponent<ContainerLoot>(); }
    [[noreturn]] static void Fail(const char* why) {
        Log::Error(std::string("bench: ") + why);
        std::abort();
    }

    std::shared_ptr<platform::FakeBackendClient> client;
    std::unique_ptr<platform::Engine> engine;

private:
    std::filesystem::path _folder;
};

const HangarSpec& PaidHangar() { return *Content().hangars.Find(kPaidHangar); }

// The shipped paid hangar as its confirmation opens it: coins always, a plane now and then (every
// plane already owned, so a drop is compensated, frames and all). Argument 1 commits the store's
// writes to SQLite within the figure, as the frame's end does; 0 leaves them for the untimed frame,
// which shows what the commit (its fsync) costs.
void BM_OpeningOfThePaidHangar(benchmark::State& state) {
    const bool commit = state.range(0) != 0;
    LoggedInMenu game;
    for (int id = 0; id < Content().planes.Count(); ++id) PlayerPrefsSafe::SetBool(keys::IsPlaneBuyed[id], true);
    game.menu()->LoadGame();
    game.Frame();
    const HangarSpec& hangar = PaidHangar();
    const int callsBefore = game.client->CallCount(platform::BackendCall::UpdatePlayerData);
    for (auto _ : state) {
        game.loot().ScrollContainer(hangar.price, hangar.planeChance, hangar.moneyChances, false, 0, hangar.id,
                                    hangar.fixedReward);
        if (commit) platform::PlayerPrefs::Commit();
        // The frame after it (the reveal starts, the last frames leave) is not part of the figure.
        state.PauseTiming();
        game.Frame();
        state.ResumeTiming();
    }
    state.counters["records_sent"] = benchmark::Counter(
        static_cast<double>(game.client->CallCount(platform::BackendCall::UpdatePlayerData) - callsBefore),
        benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpeningOfThePaidHangar)->ArgName("commit")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The dearest opening: one plane that is new to the player (granted, selected, its card shown, the
// collection rebuilt and a record sent for it), then the opening's own record.
void BM_OpeningThatGrantsANewPlane(benchmark::State& state) {
    LoggedInMenu game;
    const HangarSpec& hangar = PaidHangar();
    const int planes = Content().planes.Count();
    for (auto _ : state) {
        game.loot().ScrollContainer(hangar.price, 20000.0f, hangar.moneyChances, false, 1, hangar.id, hangar.fixedReward);
        platform::PlayerPrefs::Commit();
        state.PauseTiming();
        if (game.loot().DroppedPlanes().empty() || game.loot().DroppedPlanes().front() == 0) {
            LoggedInMenu::Fail("the opening gave no new plane");
        }
        // Back to a player who owns only plane 0, so the next plane is new again.
        for (int id = 1; id < planes; ++id) PlayerPrefsSafe::SetBool(keys::IsPlaneBuyed[id], false);
        PlayerPrefsSafe::SetInt(keys::IdPlayerPlane, 0);
        game.menu()->LoadGame();
        game.Frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpeningThatGrantsANewPlane)->Unit(benchmark::kMicrosecond);

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

// `propwash odds --openings 1000000` over every shipped hangar, on the processors this process may use.
void BM_OddsMillionOpenings(benchmark::State& state) {
    OddsCommand::Options options;
    options.openings = 1'000'000;
    NullBuffer sink;
    std::ostream out(&sink);
    for (auto _ : state) {
        if (OddsCommand::Run(options, Content(), out, out) != 0) LoggedInMenu::Fail("odds failed");
    }
    state.counters["threads"] = OddsCommand::UsableProcessors();
    state.counters["hangars"] = Content().hangars.Count();
}
BENCHMARK(BM_OddsMillionOpenings)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
