// propwash in a browser page. The page (web/shell.html, web/pre.js) has already loaded the saved
// folder from IndexedDB when main runs; main opens the game and hands the loop to the browser.
// The page's address carries the options a command line would: ?seed=1&scene=2&plane=0 is
// `propwash --seed 1 --scene 2 --plane 0`.

#include <SDL.h>
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "shared/Log.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "game/content/GameContent.h"
#include "game/rules/SceneId.h"
#include "game/save/PrefsCommand.h"
#include "host/Autopilot.h"
#include "host/BrowserLoop.h"
#include "host/ButtonLocator.h"
#include "host/SceneDump.h"
#include "online/CredentialStore.h"
#include "online/DeviceInfo.h"
#include "online/embedded/BackendClients.h"
#include "prefs/BrowserStorage.h"
#include "prefs/PlayerPrefs.h"
#include "prefs/SqlitePreferenceStore.h"
#include "render/WindowRenderer.h"
#include "scenes/FlightLaunch.h"
#include "scenes/GameOptions.h"
#include "scenes/SceneRegistry.h"
#include "scenes/StartSceneBuilder.h"
#include "ui/Canvas.h"

namespace {

using namespace propwash;
using namespace propwash::platform;

// The page's viewport in CSS pixels: the window is made that size and SDL scales it by the
// device's pixel ratio.
EM_JS(int, ViewportWidth, (), { return window.innerWidth; });
EM_JS(int, ViewportHeight, (), { return window.innerHeight; });
EM_JS(void, AnnounceReady, (), { Module.propwash.ready(); });
// Canvas pixels per CSS pixel as the page shows the canvas (its backing store over its CSS width).
EM_JS(int, CanvasWidth, (), { return Module.canvas.width; });
EM_JS(int, CanvasHeight, (), { return Module.canvas.height; });
EM_JS(double, CanvasPixelsPerCssPixel, (), {
    var canvas = Module.canvas;
    var width = canvas.getBoundingClientRect().width;
    return width > 0 ? canvas.width / width : 1;
});
EM_JS(bool, PageHasWebGl, (), {
    try {
        return !!document.createElement('canvas').getContext('webgl');
    } catch (e) {
        return false;
    }
});

// SDL's page framebuffer is as large as the window in CSS pixels, yet SDL makes the canvas as large
// as the window in device pixels, so frames drawn in software would fill only part of it. Drawing in
// software, the page keeps to CSS pixels; the browser scales them up.
// True when it does.
bool KeepToCssPixelsInSoftware(RendererChoice choice) {
    if (choice != RendererChoice::Software && PageHasWebGl()) return false;
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");
    return true;
}

// Everything lives for the page's lifetime: the browser calls back into the loop after main returns.
struct Page {
    GameContent content;
    Engine engine;
    std::unique_ptr<WindowRenderer> window;
    std::unique_ptr<BrowserLoop> loop;
    std::string lastAnswer;  // the text a page hook returned, kept until the next call
};
Page* page = nullptr;

// The page's databases keep a rollback journal: the page saves its files by the blocks that changed
// (web/pre.js), and a write-ahead log would turn every commit into appended log frames and now and then
// a checkpoint that rewrites much of the file.
constexpr SqliteConnection::Journal kPageJournal = SqliteConnection::Journal::Rollback;

void InstallPreferenceStore(Engine& engine) {
    auto store = SqlitePreferenceStore::Open(BrowserStorage::Directory() + "/prefs.sqlite", kPageJournal);
    BrowserStorage::JournalEntriesOf(*store);
    PlayerPrefs::Install(std::move(store));
    engine.AddEndOfFrameCallback([] {
        PlayerPrefs::Commit();
        BrowserStorage::FlushSoon();
    });
}

// The backend the login scene talks to: ?server=URL through the browser's fetch, else the embedded
// backend in the saved folder. The device id and the credentials live in the saved folder too.
bool InstallAccountServices(const GameOptions& options) {
    const std::string directory = BrowserStorage::Directory();
    std::string error;
    BackendClientOptions backendOptions = options.BackendOptions(directory);
    backendOptions.embeddedJournal = kPageJournal;
    std::unique_ptr<BackendClient> client = BackendClients::Create(backendOptions, &error);
    if (!client) {
        Log::Error("the backend cannot be used: " + error);
        return false;
    }
    AccountServices services;
    services.client = std::move(client);
    services.credentials = std::make_shared<CredentialStore>(directory);
    services.device = std::make_shared<DeviceInfo>(directory);
    StartSceneBuilder::SetServices(std::move(services));
    return true;
}

bool Start(const GameOptions& options) {
    if (options.seed) Random::InitState(*options.seed);
    if (options.clock) Clock::Set(*options.clock);
    page = new Page();
    InstallPreferenceStore(page->engine);
    if (std::string error; !page->content.Load(error)) {
        Log::Error("the game's content cannot be read: " + error);
        return false;
    }
    if (!InstallAccountServices(options)) return false;
    RegisterAllScenes(page->content);
    if (options.plane) {
        if (std::string error; !FlightLaunch::PreparePlane(page->content.planes, *options.plane, error)) {
            Log::Error(error);
            return false;
        }
    }
    WindowOptions windowOptions;
    windowOptions.size = WindowSize{ViewportWidth(), ViewportHeight()};
    windowOptions.renderer = options.renderer.value_or(RendererChoice::Auto);
    const bool cssPixels = KeepToCssPixelsInSoftware(windowOptions.renderer);
    page->window = WindowRenderer::Create(windowOptions);
    if (!page->window) return false;
    Log::Info("drawing with " + page->window->RendererName());
    page->engine.SetScreenSize(page->window->Width(), page->window->Height());
    // Known before the first scene is built: its layout takes the screen's shape from the start.
    page->engine.SetPixelsPerPoint(page->window->PixelsPerPoint());
    page->engine.LoadSceneNow(options.StartScene());
    if (page->engine.activeSceneIndex() != options.StartScene()) {
        Log::Error("scene " + std::to_string(options.StartScene()) + " is not available");
        return false;
    }
    page->loop = std::make_unique<BrowserLoop>(page->engine, *page->window, !cssPixels);
    page->loop->Start();
    AnnounceReady();
    return true;
}

}  // namespace

// Hooks the page (and its tests) call.
extern "C" {

// What the player sees, as the headless driver's `dump` prints it, with hit boxes and font sizes in
// CSS pixels.
EMSCRIPTEN_KEEPALIVE const char* propwash_dump() {
    if (!page || !page->loop) return "null";
    const float outputPerReference = Canvas::ScaleFor(CanvasWidth(), CanvasHeight());
    const float cssPerReference = outputPerReference / static_cast<float>(CanvasPixelsPerCssPixel());
    page->lastAnswer = SceneDump::Json(page->engine.scene(), page->loop->RunSeconds(), cssPerReference);
    return page->lastAnswer.c_str();
}

// {"x", "y"} in output pixels: where to tap to press the N-th visible button bound to a handler; null if none.
EMSCRIPTEN_KEEPALIVE const char* propwash_button_point(const char* handler, int index) {
    if (!page || !page->window) return "null";
    // In the canvas's pixels as the page converts them, even in the moment between a new pixel ratio
    // and the frame that shows it.
    auto centre = ButtonLocator::OutputCentre(page->engine.scene(), handler, index, CanvasWidth(), CanvasHeight());
    if (!centre) return "null";
    std::ostringstream json;
    json << "{\"x\":" << centre->x << ",\"y\":" << centre->y << "}";
    page->lastAnswer = json.str();
    return page->lastAnswer.c_str();
}

// The JSON line of the headless driver's `prefs KEY TYPE`.
EMSCRIPTEN_KEEPALIVE const char* propwash_prefs(const char* key, const char* type) {
    auto json = PrefsValueJson(key, type);
    if (!json) return "null";
    page->lastAnswer = *json;
    return page->lastAnswer.c_str();
}

// The page is being hidden or closed: commit what the current frame changed and write it back now.
EMSCRIPTEN_KEEPALIVE void propwash_flush_store() {
    PlayerPrefs::Commit();
    BrowserStorage::FlushNow();
}

// Holds the canvas at `ratio` canvas pixels per CSS pixel (from 1 to the device's; 0 lets it follow
// the frame rate again; below 0 changes nothing); returns the ratio in use. For measurements.
EMSCRIPTEN_KEEPALIVE double propwash_pixel_ratio(double ratio) {
    if (!page || !page->loop) return 0.0;
    if (ratio >= 0.0) return page->loop->PinPixelRatio(static_cast<float>(ratio));
    return page->loop->PixelRatio();
}

// Lets the flight's pilot fly (1) or hands the plane back (0), as the headless driver's
// `autopilot on|off`; 0 when there is no pilot to turn on.
EMSCRIPTEN_KEEPALIVE int propwash_autopilot(int on) {
    if (on && !Autopilot::HasPilot()) return 0;
    Autopilot::SetEnabled(on != 0);
    return 1;
}

}  // extern "C"

int main(int argc, char** argv) {
    GameOptions::ParseResult parsed = GameOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options || parsed.options->headless) {
        Log::Error("bad page options: " + (parsed.options ? std::string("--headless has no page") : parsed.error));
        return 2;
    }
    return Start(*parsed.options) ? 0 : 1;
}
