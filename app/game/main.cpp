// propwash: the game. `propwash prefs ...` works on the saved state; `propwash odds ...` audits the
// hangars' published chances; `propwash --headless` plays a script without a window; otherwise the
// game opens its window.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioDevice.h"
#include "base/Clock.h"
#include "base/DataDirectory.h"
#include "shared/Log.h"
#include "base/UrlOpener.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "game/art/SpriteLibrary.h"
#include "game/content/GameContent.h"
#include "game/content/PlaneCatalogue.h"
#include "game/hangars/OddsCommand.h"
#include "game/rules/SceneId.h"
#include "game/save/PrefsCommand.h"
#include "host/HeadlessDriver.h"
#include "host/WindowLoop.h"
#include "host/WindowStateFile.h"
#include "online/CredentialStore.h"
#include "online/DeviceInfo.h"
#include "online/embedded/BackendClients.h"
#include "prefs/PlayerPrefs.h"
#include "prefs/SqlitePreferenceStore.h"
#include "render/SpriteFileCache.h"
#include "render/WindowRenderer.h"
#include "scenes/FlightLaunch.h"
#include "scenes/FlightSceneBuilder.h"
#include "scenes/GameOptions.h"
#include "scenes/SceneRegistry.h"
#include "scenes/StartSceneBuilder.h"

namespace {

using namespace propwash;
using namespace propwash::platform;

constexpr int kStartupFailedStatus = 1;
constexpr int kBadArgumentsStatus = GameOptions::ParseResult::kBadArgumentsStatus;

// The saved state lives in the data directory; the engine commits it at the end of every frame.
bool InstallPreferenceStore(const GameOptions& options, Engine& engine) {
    const std::filesystem::path directory = DataDirectory::Resolve(options.dataDir);
    std::string error;
    if (!DataDirectory::Ensure(directory, error)) {
        Log::Error("the data directory " + directory.string() + " cannot be made: " + error);
        return false;
    }
    PlayerPrefs::Install(SqlitePreferenceStore::Open(DataDirectory::PrefsFile(directory)));
    engine.AddEndOfFrameCallback([] { PlayerPrefs::Commit(); });
    return true;
}

// The backend the login scene talks to: --server URL, else the server named by PROPWASH_SERVER, else
// the embedded backend in the data directory (--embedded insists on it).
bool InstallAccountServices(const GameOptions& options) {
    const std::filesystem::path directory = DataDirectory::Resolve(options.dataDir);
    BackendClientOptions backend = options.BackendOptions(directory.string());
    if (backend.serverUrl.empty() && !backend.forceEmbedded) {
        if (const char* url = std::getenv("PROPWASH_SERVER"); url != nullptr) backend.serverUrl = url;
    }
    std::string error;
    std::unique_ptr<BackendClient> client = BackendClients::Create(backend, &error);
    if (!client) {
        std::cerr << "propwash: the backend cannot be used: " << error << '\n';
        return false;
    }
    AccountServices services;
    services.client = std::move(client);
    services.credentials = std::make_shared<CredentialStore>(directory);
    services.device = std::make_shared<DeviceInfo>(directory);
    if (options.headless) {
        // A script never opens the desktop's browser; the address goes to the log instead.
        services.urlOpener = UrlOpener([](const std::vector<std::string>& argv) {
            Log::Info("headless: would open " + UrlOpener::ForLog(argv.back()));
            return true;
        });
    }
    StartSceneBuilder::SetServices(std::move(services));
    return true;
}

// Painted pictures are kept in the user's cache folder, so later starts read them instead.
void UsePictureCache() {
    const std::filesystem::path folder = DataDirectory::CacheDirectory();
    if (folder.empty()) return;
    art::SpriteLibrary::UseFileCache(
        std::make_shared<SpriteFileCache>(folder / "sprites", art::SpriteLibrary::kArtVersion));
}

// Both scenes are built from the plane catalogue: without it there is nothing to fly.
bool LoadContent(GameContent& content) {
    std::string error;
    if (content.Load(error)) return true;
    std::cerr << "propwash: the game's content cannot be read from " << PlaneCatalogue::ContentDirectory() << ": "
              << error << " (set PROPWASH_DATA_DIR to the data/ folder)\n";
    return false;
}

// --scene 2 flies the plane of --plane, or the plane values already saved by the menu's Play.
bool PrepareStartScene(const GameOptions& options, const PlaneCatalogue& catalogue, std::string& error) {
    if (options.StartScene() != SceneIndex(SceneId::Flight)) return true;
    if (options.plane) return FlightLaunch::PreparePlane(catalogue, *options.plane, error);
    std::string why;
    if (FlightLaunch::HasUsablePlane(catalogue, &why)) return true;
    error = "the saved plane cannot fly (" + why + "); choose one with --plane ID";
    return false;
}

// Opens the first scene; false when no builder is registered for it.
bool OpenStartScene(Engine& engine, int scene) {
    engine.LoadSceneNow(scene);
    if (engine.activeSceneIndex() == scene) return true;
    Log::Error("scene " + std::to_string(scene) + " is not available yet; try --scene 2 --plane 0");
    return false;
}

int RunHeadless(const GameOptions& options, Engine& engine) {
    std::ifstream file;
    if (!options.ReadsScriptFromStandardInput()) {
        file.open(options.scriptPath);
        if (!file) {
            std::cerr << "propwash: cannot read the script " << options.scriptPath << '\n';
            return kBadArgumentsStatus;
        }
    }
    // The driver fixes the device clock before the first scene is built.
    HeadlessDriver driver(engine, options.frameDelta, std::cout, std::cerr);
    driver.SetPrefsReader(PrefsValueJson);
    if (const auto& client = StartSceneBuilder::Services().client) {
        driver.SetBeforeFrame([client] {
            // Longer than any transport timeout, so a request to a dead server still ends in its error.
            if (!client->WaitUntilIdle(std::chrono::seconds(60))) Log::Warning("headless: the backend is still busy");
        });
    }
    if (!OpenStartScene(engine, options.StartScene())) return kStartupFailedStatus;
    return driver.Run(options.ReadsScriptFromStandardInput() ? std::cin : file);
}

// The window opens as it was left (the command line wins), clamped to the screen by the renderer.
void ChooseWindowStart(const GameOptions& options, const std::optional<WindowStateFile::State>& saved,
                       WindowOptions& windowOptions) {
    windowOptions.size = options.window;
    if (!windowOptions.size && saved) windowOptions.size = saved->size;
    windowOptions.fullscreen = options.fullscreen || (!options.window && saved && saved->fullscreen);
}

int RunWindow(const GameOptions& options, Engine& engine) {
    WindowOptions windowOptions;
    const WindowStateFile stateFile(DataDirectory::Resolve(options.dataDir));
    ChooseWindowStart(options, stateFile.Load(), windowOptions);
    std::string error;
    std::optional<RendererChoice> renderer = options.ChosenRenderer(std::getenv("PROPWASH_RENDERER"), error);
    if (!renderer) {
        std::cerr << "propwash: " << error << '\n';
        return kBadArgumentsStatus;
    }
    windowOptions.renderer = *renderer;
    std::unique_ptr<WindowRenderer> window = WindowRenderer::Create(windowOptions);
    if (!window) {
        std::cerr << "propwash: no window can be opened here; try `propwash --headless` or `xvfb-run -a propwash`\n";
        return kStartupFailedStatus;
    }
    engine.SetScreenSize(window->Width(), window->Height());
    engine.SetPixelsPerPoint(window->PixelsPerPoint());  // the first scene's layout takes the screen's shape
    if (!OpenStartScene(engine, options.StartScene())) return kStartupFailedStatus;
    WindowLoop(engine, *window).Run();
    if (!stateFile.Save({window->WindowedSize(), window->Fullscreen()})) Log::Warning("the window's size could not be kept");
    return 0;
}

int RunOdds(const std::vector<std::string>& args) {
    const OddsCommand::ParseResult parsed = OddsCommand::Parse(args);
    if (!parsed.options) {
        std::cerr << "propwash odds: " << parsed.error << '\n' << OddsCommand::Usage();
        return OddsCommand::kBadArgumentsStatus;
    }
    if (parsed.options->help) {
        std::cout << OddsCommand::Usage();
        return 0;
    }
    GameContent content;
    if (!LoadContent(content)) return kStartupFailedStatus;
    return OddsCommand::Run(*parsed.options, content, std::cout, std::cerr);
}

int RunGame(const GameOptions& options) {
    // Headless runs stay silent, wherever they run.
    if (options.headless) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioDevice::Shared().KeepSilent();
    }
    if (options.seed) Random::InitState(*options.seed);
    if (options.clock) Clock::Set(*options.clock);

    int status = kStartupFailedStatus;
    GameContent content;  // outlives the engine: the scene builders read it
    {
        Engine engine;
        if (!InstallPreferenceStore(options, engine) || !LoadContent(content)) return kStartupFailedStatus;
        if (!InstallAccountServices(options)) return kStartupFailedStatus;
        UsePictureCache();
        RegisterAllScenes(content);
        if (std::string error; !PrepareStartScene(options, content.planes, error)) {
            std::cerr << "propwash: " << error << '\n';
            status = kBadArgumentsStatus;
        } else {
            status = options.headless ? RunHeadless(options, engine) : RunWindow(options, engine);
        }
    }  // the scene's OnDestroy handlers may still write: commit after them
    StartSceneBuilder::SetServices({});
    if (!PlayerPrefs::Commit()) Log::Error("the last changes could not be saved");
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "prefs") {
        return RunPrefsCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
    }
    if (!args.empty() && args.front() == "odds") return RunOdds(std::vector<std::string>(args.begin() + 1, args.end()));
    GameOptions::ParseResult parsed = GameOptions::Parse(args);
    if (!parsed.options) {
        std::cerr << "propwash: " << parsed.error << " (propwash --help lists the options)\n";
        return kBadArgumentsStatus;
    }
    if (parsed.options->help) {
        std::cout << GameOptions::Usage() << "\nHeadless script commands, one a line (# starts a comment):\n"
                  << HeadlessDriver::Usage();
        return 0;
    }
    std::string error;
    std::optional<Log::Level> level = parsed.options->ChosenLogLevel(std::getenv("PROPWASH_LOG"), error);
    if (!level) {
        std::cerr << "propwash: " << error << '\n';
        return kBadArgumentsStatus;
    }
    Log::SetMinimumLevel(*level);
    return RunGame(*parsed.options);
}
