/*
 * Turns the command line's words into a GameOptions value or the first complaint about them. Parse
 * walks the words once, finds each one's row in the table from Specs, settles where its value
 * comes from and hands that to the row's setter, which checks and stores it. Rules between options
 * wait until the loop is over, so the order of options doesn't matter. The Chosen methods then
 * settle the renderer and log level from the parsed options and the text of an environment
 * variable.
 */
#include "scenes/GameOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <set>

#include "base/FloatChars.h"
#include "online/ServerEndpoint.h"

namespace propwash::platform {
namespace {

// The limits here are written by hand: a change to kMinFrameDelta, kMaxFrameDelta or kSceneCount
// has to be repeated in this text and in the complaints of SetFrameDelta and SetScene.
constexpr std::string_view kUsage =
    "usage: propwash [--data DIR] [--server URL | --embedded] [--seed N]\n"
    "                [--clock \"dd.MM.yyyy HH:mm:ss\"] [--scene N [--plane ID]] [--renderer R]\n"
    "                [--fullscreen] [--window WxH] [--verbose]\n"
    "       propwash --headless [--script FILE|-] [--frame-dt S] [the options above but the window's]\n"
    "       propwash prefs [--data DIR] get KEY TYPE | set KEY TYPE VALUE | list\n"
    "       propwash odds [--hangar ID] [--openings N] [--seed S] [--json] [--bonus] [--collector]\n"
    "  --headless      no window: read driver commands from the script (standard input by default)\n"
    "                  and print what the player sees as JSON lines\n"
    "  --script FILE   the driver script; - reads standard input\n"
    "  --frame-dt S    seconds of time per headless frame, from 0.001 to 0.25 (default 1/60)\n"
    "  --data DIR      where saves live (default $XDG_DATA_HOME/propwash or ~/.local/share/propwash)\n"
    "  --server URL    the propwash-server to play against (https, or http on this machine)\n"
    "  --embedded      the backend runs inside the game over a file in the data directory (default)\n"
    "  --seed N        seeds the game's random generator (0 to 4294967295)\n"
    "  --clock T       the device clock starts at T and then follows the game's frames\n"
    "  --scene N       opens scene N (0 login, 1 menu, 2 flight) instead of the login scene\n"
    "  --plane ID      with --scene 2: flies plane ID\n"
    "  --renderer R    how the window draws: auto (the GPU unless its OpenGL is a software rasteriser\n"
    "                  such as llvmpipe), gpu or software (the game's own canvas); default\n"
    "                  $PROPWASH_RENDERER, else auto\n"
    "  --fullscreen    opens the window fullscreen (F11 switches in the window; default: as it was left)\n"
    "  --window WxH    the window's size out of fullscreen, such as 1280x720 (default: the size it was\n"
    "                  left at, else the largest 16:9 size the screen takes)\n"
    "  --verbose       the log's debug lines too (as PROPWASH_LOG=debug; PROPWASH_LOG takes debug,\n"
    "                  info, warning or error)\n";

// Accepts the text only if all of it is one number that fits the type. std::from_chars stops at
// the first character it can't use, so "12x" is caught by end falling short of last. For a 32-bit
// unsigned type "4294967296" fails as out of range, and "-1" fails because a minus sign isn't read
// for unsigned types. Leading spaces and "+" are refused too.
template <typename Number>
std::optional<Number> ParseWhole(std::string_view text) {
    Number value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, status] = std::from_chars(first, last, value);
    if (text.empty() || status != std::errc() || end != last) return std::nullopt;
    return value;
}

// The same whole-text rule as ParseWhole, for fractions. The finite check matters to
// SetFrameDelta: a NaN is neither below the minimum nor above the maximum, so its range test alone
// would let one through.
std::optional<double> ParseSeconds(std::string_view text) {
    double value = 0.0;
    const char* last = text.data() + text.size();
    const auto [end, status] = FromChars(text.data(), last, value);
    if (text.empty() || status != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

using Setter = std::function<std::string(GameOptions&, std::string_view)>;  // "" or the complaint

// One row of the option table. When takesValue is false, Parse calls set with an empty value; a
// non-empty string returned by set ends the parsing with that text as the error.
struct OptionSpec {
    std::string_view name;
    bool takesValue;
    Setter set;
};

std::string SetSeed(GameOptions& options, std::string_view value) {
    auto seed = ParseWhole<std::uint32_t>(value);
    if (!seed) return "--seed needs a whole number from 0 to 4294967295, not \"" + std::string(value) + "\"";
    options.seed = *seed;
    return {};
}

std::string SetClock(GameOptions& options, std::string_view value) {
    auto clock = DateTime::TryParseText(value);
    if (!clock) return "--clock needs a date-time \"dd.MM.yyyy HH:mm:ss\", not \"" + std::string(value) + "\"";
    options.clock = *clock;
    return {};
}

std::string SetFrameDelta(GameOptions& options, std::string_view value) {
    auto seconds = ParseSeconds(value);
    if (!seconds || *seconds < GameOptions::kMinFrameDelta || *seconds > GameOptions::kMaxFrameDelta) {
        return "--frame-dt needs seconds from 0.001 to 0.25, not \"" + std::string(value) + "\"";
    }
    options.frameDelta = *seconds;
    return {};
}

std::string SetScene(GameOptions& options, std::string_view value) {
    auto scene = ParseWhole<int>(value);
    if (!scene || *scene < 0 || *scene >= kSceneCount) {
        return "--scene needs 0 (login), 1 (menu) or 2 (flight), not \"" + std::string(value) + "\"";
    }
    options.scene = *scene;
    return {};
}

// Only the sign and the form are checked here; whether a plane with this id exists isn't looked
// up, so a large id passes.
std::string SetPlane(GameOptions& options, std::string_view value) {
    auto plane = ParseWhole<int>(value);
    if (!plane || *plane < 0) return "--plane needs a plane id (0 or more), not \"" + std::string(value) + "\"";
    options.plane = *plane;
    return {};
}

// The parse serves only as a check, and its reason becomes part of the complaint. What is stored
// is the text as typed, not the parsed endpoint.
std::string SetServer(GameOptions& options, std::string_view value) {
    std::string reason;
    if (!ServerEndpoint::Parse(std::string(value), &reason)) {
        return "--server \"" + std::string(value) + "\" is not usable: " + reason;
    }
    options.serverUrl = std::string(value);
    return {};
}

std::string SetRenderer(GameOptions& options, std::string_view value) {
    options.renderer = RendererSelection::Parse(value);
    if (!options.renderer) return "--renderer needs auto, gpu or software, not \"" + std::string(value) + "\"";
    return {};
}

// The complaint builds its limits from the WindowSize constants, so it follows them when they
// change.
std::string SetWindow(GameOptions& options, std::string_view value) {
    options.window = WindowSize::Parse(value);
    if (options.window) return {};
    return "--window needs WIDTHxHEIGHT in screen points, such as 1280x720 (width " +
           std::to_string(WindowSize::kMinWidth) + " to " + std::to_string(WindowSize::kMaxSide) + ", height " +
           std::to_string(WindowSize::kMinHeight) + " to " + std::to_string(WindowSize::kMaxSide) + "), not \"" +
           std::string(value) + "\"";
}

// An empty value gets this far from "--data=" or from an empty quoted word; Parse itself refuses
// only a value that is absent.
std::string SetNonEmpty(std::string& field, std::string_view option, std::string_view value) {
    if (value.empty()) return std::string(option) + " needs a value";
    field = std::string(value);
    return {};
}

// Built on the first call and kept until the program ends, so the pointers FindSpec returns and
// the names Parse keeps in its set stay valid. The names are views, so a new row needs a string
// literal or other text that lives as long.
const std::vector<OptionSpec>& Specs() {
    static const std::vector<OptionSpec> specs = {
        {"--help", false, [](GameOptions& o, std::string_view) { o.help = true; return std::string(); }},
        {"--headless", false, [](GameOptions& o, std::string_view) { o.headless = true; return std::string(); }},
        {"--embedded", false, [](GameOptions& o, std::string_view) { o.embedded = true; return std::string(); }},
        {"--script", true, [](GameOptions& o, std::string_view v) { return SetNonEmpty(o.scriptPath, "--script", v); }},
        {"--data", true, [](GameOptions& o, std::string_view v) { return SetNonEmpty(o.dataDir, "--data", v); }},
        {"--server", true, SetServer},
        {"--seed", true, SetSeed},
        {"--clock", true, SetClock},
        {"--frame-dt", true, SetFrameDelta},
        {"--scene", true, SetScene},
        {"--plane", true, SetPlane},
        {"--renderer", true, SetRenderer},
        {"--window", true, SetWindow},
        {"--fullscreen", false, [](GameOptions& o, std::string_view) { o.fullscreen = true; return std::string(); }},
        {"--verbose", false, [](GameOptions& o, std::string_view) { o.verbose = true; return std::string(); }},
    };
    return specs;
}

// Matches the full name only, without abbreviations, and returns null for an unknown one. The
// alias "-h" yields the "--help" row.
const OptionSpec* FindSpec(std::string_view name) {
    if (name == "-h") name = "--help";
    for (const OptionSpec& optionSpec : Specs()) {
        if (optionSpec.name == name) return &optionSpec;
    }
    return nullptr;
}

// Rules between options, checked once every option is read.
std::string CheckCombinations(const GameOptions& options, const std::set<std::string_view>& seen) {
    if (options.embedded && !options.serverUrl.empty()) return "--server and --embedded exclude each other";
    if (!options.headless) {
        // The set of names tells whether an option was typed at all, which its stored value can't:
        // "--frame-dt" without "--headless" is refused even if it repeats the default.
        if (seen.contains("--script")) return "--script needs --headless";
        if (seen.contains("--frame-dt")) return "--frame-dt needs --headless";
    } else {
        for (std::string_view windowOption : {"--renderer", "--window", "--fullscreen"}) {
            if (seen.contains(windowOption)) return std::string(windowOption) + " is for the window; --headless draws nothing";
        }
    }
    // "--plane 3 --scene 2" passes in either order, while "--scene 1 --plane 3" is refused.
    if (options.plane && options.scene != SceneIndex(SceneId::Flight)) return "--plane needs --scene 2";
    return {};
}

// Carries only the error: option values read before the failure are dropped, not returned half
// filled.
GameOptions::ParseResult Failure(std::string error) {
    GameOptions::ParseResult result;
    result.error = std::move(error);
    return result;
}

}  // namespace

std::string_view GameOptions::Usage() { return kUsage; }

// The words must come without the program's name, which would be refused as an unexpected
// argument. Parsing stops at the first complaint.
GameOptions::ParseResult GameOptions::Parse(const std::vector<std::string>& args) {
    GameOptions options;
    // Asking for help is answered whatever else the line holds, right or wrong.
    if (std::any_of(args.begin(), args.end(), [](const std::string& word) { return word == "--help" || word == "-h"; })) {
        options.help = true;
        return {options, {}};
    }
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view word = args[i];
        std::optional<std::string_view> inlineValue;
        // Splits at the first "=" only, so "--data=a=b" gives the value "a=b". A word without the
        // leading "--" stays whole and shows up complete in the complaint.
        if (std::size_t equals = word.find('='); word.starts_with("--") && equals != std::string_view::npos) {
            inlineValue = word.substr(equals + 1);
            word = word.substr(0, equals);
        }
        const OptionSpec* optionSpec = FindSpec(word);
        if (!optionSpec) {
            if (word.starts_with("-")) return Failure("unknown option \"" + std::string(word) + "\"");
            return Failure("unexpected argument \"" + std::string(word) + "\"");
        }
        // The table's name goes into the set, not the typed word, so "--seed 1 --seed=2" counts as
        // a repeat whichever form is used.
        if (!seen.insert(optionSpec->name).second) return Failure(std::string(optionSpec->name) + " given twice");
        std::string_view value;
        if (optionSpec->takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
                // Moves the index past the value; otherwise the 7 of "--seed 7" would be read next
                // as an argument of its own and refused.
                value = args[++i];
            } else {
                return Failure(std::string(optionSpec->name) + " needs a value");
            }
        } else if (inlineValue) {
            return Failure(std::string(optionSpec->name) + " takes no value");
        }
        if (std::string complaint = optionSpec->set(options, value); !complaint.empty()) return Failure(complaint);
    }
    if (options.help) return {options, {}};
    if (std::string complaint = CheckCombinations(options, seen); !complaint.empty()) return Failure(complaint);
    return {options, {}};
}

// The option wins over the environment text, and null text means auto. An unknown name gives an
// empty result and fills error; on success error is left untouched, so test the result and not the
// string. An empty but non-null text still goes to the parser.
std::optional<RendererChoice> GameOptions::ChosenRenderer(const char* environment, std::string& error) const {
    if (renderer) return renderer;
    if (!environment) return RendererChoice::Auto;
    std::optional<RendererChoice> chosen = RendererSelection::Parse(environment);
    if (!chosen) error = "PROPWASH_RENDERER needs auto, gpu or software, not \"" + std::string(environment) + "\"";
    return chosen;
}

// With --verbose the environment text isn't even read, so a misspelt PROPWASH_LOG raises no error
// then. Otherwise null gives info, and an unknown level gives an empty result with error filled.
std::optional<Log::Level> GameOptions::ChosenLogLevel(const char* environment, std::string& error) const {
    if (verbose) return Log::Level::Debug;
    if (!environment) return Log::Level::Info;
    std::optional<Log::Level> chosen = Log::ParseLevel(environment);
    if (!chosen) error = "PROPWASH_LOG needs debug, info, warning or error, not \"" + std::string(environment) + "\"";
    return chosen;
}

// The directory comes from the caller and not from dataDir, which holds only what was typed after
// --data. For options that came through Parse, a server URL and forceEmbedded are never both set,
// as CheckCombinations refuses the pair.
BackendClientOptions GameOptions::BackendOptions(const std::string& dataDirectory) const {
    BackendClientOptions backend;
    backend.serverUrl = serverUrl;
    backend.forceEmbedded = embedded;
    backend.dataDirectory = dataDirectory;
    return backend;
}

}  // namespace propwash::platform
