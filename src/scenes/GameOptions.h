#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"
#include "game/rules/SceneId.h"
#include "online/BackendClientOptions.h"
#include "render/RendererSelection.h"
#include "render/WindowSize.h"
#include "shared/Log.h"

namespace propwash::platform {

// The command line of `propwash` (everything but the `prefs` subcommand):
//   propwash [--headless [--script FILE|-] [--frame-dt S]] [--data DIR] [--server URL | --embedded]
//            [--seed N] [--clock "dd.MM.yyyy HH:mm:ss"] [--scene N [--plane ID]] [--renderer auto|gpu|software]
//            [--fullscreen] [--window WxH] [--verbose]
// Parse checks every value; a bad command line is answered with a message and exit status 2, never
// with a guess.
struct GameOptions {
    static constexpr double kDefaultFrameDelta = 1.0 / 60.0;  // seconds of unscaled time per driver frame
    static constexpr double kMaxFrameDelta = 0.25;            // the engine clamps longer frames anyway
    static constexpr double kMinFrameDelta = 0.001;           // shorter frames would make a wait run for hours

    bool help = false;
    bool headless = false;
    std::string scriptPath;  // empty or "-": standard input
    std::string dataDir;     // empty: the default data directory
    std::string serverUrl;   // empty: the embedded backend
    bool embedded = false;
    std::optional<std::uint32_t> seed;
    std::optional<DateTime> clock;  // the device clock's start; empty: the real time
    double frameDelta = kDefaultFrameDelta;
    std::optional<int> scene;  // empty: the login scene
    std::optional<int> plane;  // only with --scene 2
    std::optional<RendererChoice> renderer;  // only in a window; empty: PROPWASH_RENDERER, else auto
    bool fullscreen = false;                 // only in a window; else as the window was left
    std::optional<WindowSize> window;        // only in a window; empty: the size it was left at
    bool verbose = false;                    // the log's debug lines too

    struct ParseResult;
    // args are the words after the program name.
    static ParseResult Parse(const std::vector<std::string>& args);
    static std::string_view Usage();

    int StartScene() const { return scene.value_or(0); }
    bool ReadsScriptFromStandardInput() const { return scriptPath.empty() || scriptPath == "-"; }
    // How the window draws: --renderer, else the environment's PROPWASH_RENDERER (null when unset),
    // else auto. Empty, with the reason in error, when the environment's word is not a choice.
    std::optional<RendererChoice> ChosenRenderer(const char* environment, std::string& error) const;
    // The log's lowest level shown: debug with --verbose, else the environment's PROPWASH_LOG (null
    // when unset), else info. Empty, with the reason in error, when the environment's word is not a level.
    std::optional<Log::Level> ChosenLogLevel(const char* environment, std::string& error) const;
    // What the backend client is built from; dataDirectory is the resolved data directory.
    BackendClientOptions BackendOptions(const std::string& dataDirectory) const;
};

struct GameOptions::ParseResult {
    std::optional<GameOptions> options;  // empty on a bad command line
    std::string error;                   // why, naming the option
    static constexpr int kBadArgumentsStatus = 2;
};

}  // namespace propwash::platform
