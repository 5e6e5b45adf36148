// Whole-process starts of the game, as a player meets them: `propwash --headless` runs until the
// scene is built and has shown one frame, then exits. Every start runs on 2 cores (this program
// sets its CPU affinity and the game inherits it), against a data directory made beforehand, once
// with the picture cache emptied before every start ("cold") and once with it filled ("warm").
// Goals (warm): each scene under 100 ms, for a new player and for one owning every plane; a
// 10-minute autopilot flight, the flight scene's start included, under 150 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/DataDirectory.h"
#include "game/content/PlaneCatalogue.h"
#include "game/menu/Menu.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "prefs/PlayerPrefs.h"
#include "prefs/SqlitePreferenceStore.h"
#include "scenes/MenuSceneBuilder.h"

extern char** environ;

namespace {

using namespace propwash;
namespace fs = std::filesystem;

constexpr int kCores = 2;

enum class Player { New, Veteran };
enum class Cache { Cold, Warm };

struct Run {
    std::vector<std::string> arguments;
    std::string script;
};

const fs::path& Scratch() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "propwash-startup-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

fs::path GameBinary() { return fs::path(PROPWASH_BENCH_BINARY_DIR) / "propwash"; }
fs::path CacheHome() { return Scratch() / "cache"; }
fs::path DataFor(Player player) { return Scratch() / (player == Player::New ? "new-player" : "veteran"); }

// A player who owns every plane of the catalogue and has flown each of them.
void StoreVeteran(const fs::path& data) {
    PlaneCatalogue catalogue;
    if (!catalogue.LoadFromFile()) std::abort();
    fs::create_directories(data);
    platform::PlayerPrefs::Install(platform::SqlitePreferenceStore::Open(platform::DataDirectory::PrefsFile(data)));
    PlayerPrefsSafe::SetInt(keys::Changelog, Menu::kChangelogVersion);
    PlayerPrefsSafe::SetFloat(keys::Money, 1.5e6f);
    for (int id = 0; id < catalogue.Count(); ++id) {
        PlayerPrefsSafe::SetBool(keys::IsPlaneBuyed[id], true);
        PlayerPrefsSafe::SetFloat(keys::Experience[id], 1000.0f * static_cast<float>(id));
        PlayerPrefsSafe::SetFloat(keys::TotalGames[id], 10.0f);
    }
    for (int hangar = 0; hangar < MenuSceneBuilder::kStatisticsHangarKinds; ++hangar) {
        PlayerPrefsSafe::SetFloat(keys::TotalOpens[hangar], 4.0f);
    }
    if (!platform::PlayerPrefs::Commit()) std::abort();
    platform::PlayerPrefs::Install(nullptr);
}

// Exit status of the game, or -1.
int Start(const Run& run, Player player) {
    const fs::path script = Scratch() / "script.txt";
    std::ofstream(script) << run.script;
    std::vector<std::string> arguments = {GameBinary().string(), "--headless", "--data", DataFor(player).string(),
                                          "--seed", "3", "--script", script.string()};
    arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int status = -1;
    if (posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        int raw = 0;
        waitpid(child, &raw, 0);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    posix_spawn_file_actions_destroy(&files);
    return status;
}

void Prepare() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    for (int core = 0; core < kCores; ++core) CPU_SET(core, &cores);
    sched_setaffinity(0, sizeof cores, &cores);
    setenv("XDG_CACHE_HOME", CacheHome().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    StoreVeteran(DataFor(Player::Veteran));
    Start({{"--scene", "1"}, "frames 1\n"}, Player::New);  // makes the new player's store and backend
}

void BM_Start(benchmark::State& state, Run run, Player player, Cache cache) {
    Prepare();
    if (Start(run, player) != 0) {  // fills the cache, and checks the run works at all
        state.SkipWithError("the game did not run the script");
        return;
    }
    for (auto _ : state) {
        if (cache == Cache::Cold) {
            state.PauseTiming();
            fs::remove_all(CacheHome());
            state.ResumeTiming();
        }
        if (Start(run, player) != 0) state.SkipWithError("the game did not run the script");
    }
}

const Run kMenu{{"--scene", "1"}, "frames 1\n"};
const Run kFlight{{"--scene", "2", "--plane", "0"}, "frames 1\n"};
const Run kTenMinuteFlight{{"--scene", "2", "--plane", "17"}, "autopilot on\nwait 600\n"};

#define PW_START(name, run, player, cache) \
    BENCHMARK_CAPTURE(BM_Start, name, run, player, cache)->UseRealTime()->Unit(benchmark::kMillisecond)

PW_START(menu_new_player_warm, kMenu, Player::New, Cache::Warm);
PW_START(menu_veteran_warm, kMenu, Player::Veteran, Cache::Warm);
PW_START(flight_new_player_warm, kFlight, Player::New, Cache::Warm);
PW_START(flight_veteran_warm, kFlight, Player::Veteran, Cache::Warm);
PW_START(ten_minute_flight_warm, kTenMinuteFlight, Player::New, Cache::Warm);
PW_START(menu_new_player_cold, kMenu, Player::New, Cache::Cold);
PW_START(menu_veteran_cold, kMenu, Player::Veteran, Cache::Cold);
PW_START(flight_new_player_cold, kFlight, Player::New, Cache::Cold);
PW_START(flight_veteran_cold, kFlight, Player::Veteran, Cache::Cold);
PW_START(ten_minute_flight_cold, kTenMinuteFlight, Player::New, Cache::Cold);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(Scratch(), ignored);
    return 0;
}
