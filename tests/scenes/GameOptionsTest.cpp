/*
 * Feeds argument lists to GameOptions::Parse and checks the options that come out, or the error
 * text when there are none. Good lines go through ParseGood, bad ones through a table of expected
 * message fragments. The renderer and the log level are settled in a second step, by
 * ChosenRenderer and ChosenLogLevel, which take the environment's value as an argument, so the
 * tests never touch the real environment. BackendOptions turns the parsed options into those of
 * the backend client.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/WindowSizePrinter.h"
#include "scenes/GameOptions.h"

namespace propwash::platform {
namespace {

// Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
// After a failed parse the caller goes on with default options, so its own checks may fail too.
GameOptions ParseGood(const std::vector<std::string>& args) {
    GameOptions::ParseResult result = GameOptions::Parse(args);
    EXPECT_TRUE(result.options.has_value()) << result.error;
    return result.options.value_or(GameOptions{});
}

TEST(GameOptions, DefaultsStartTheLoginSceneInAWindowAtSixtyFramesASecond) {
    GameOptions options = ParseGood({});
    EXPECT_FALSE(options.headless);
    EXPECT_EQ(options.StartScene(), 0);
    EXPECT_DOUBLE_EQ(options.frameDelta, 1.0 / 60.0);
    // Without a script path the script source counts as standard input, even though these options
    // aren't headless.
    EXPECT_TRUE(options.ReadsScriptFromStandardInput());
    // Seed and clock stay empty instead of getting a default value, since 0 is itself a valid
    // seed.
    EXPECT_FALSE(options.seed.has_value());
    EXPECT_FALSE(options.clock.has_value());
    EXPECT_TRUE(options.BackendOptions("/data").UsesEmbedded());
}

TEST(GameOptions, ReadsEveryOptionOfTheHeadlessDriver) {
    // Two values sit on their upper limits: 4294967295 is the largest 32-bit seed and 0.25 the
    // longest frame. The table of bad lines refuses 4294967296 and 0.2500001. --plane is accepted
    // only because --scene is 2.
    GameOptions options = ParseGood({"--headless", "--script", "play.txt", "--data", "/tmp/pw", "--seed", "4294967295",
                                     "--clock", "31.12.2024 23:59:58", "--frame-dt", "0.25", "--scene", "2",
                                     "--plane", "7", "--server", "http://127.0.0.1:8080"});
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.scriptPath, "play.txt");
    EXPECT_FALSE(options.ReadsScriptFromStandardInput());
    EXPECT_EQ(options.dataDir, "/tmp/pw");
    EXPECT_EQ(options.seed, 4294967295u);
    ASSERT_TRUE(options.clock.has_value());
    EXPECT_EQ(options.clock->ToText(), "31.12.2024 23:59:58");
    EXPECT_DOUBLE_EQ(options.frameDelta, 0.25);
    EXPECT_EQ(options.StartScene(), 2);
    EXPECT_EQ(options.plane, 7);
    // The data directory is handed in by the caller, so the same path is given here once by --data
    // and once as the argument. Naming a server is what switches the embedded backend off.
    BackendClientOptions backend = options.BackendOptions("/tmp/pw");
    EXPECT_EQ(backend.serverUrl, "http://127.0.0.1:8080");
    EXPECT_FALSE(backend.UsesEmbedded());
    EXPECT_EQ(backend.dataDirectory, "/tmp/pw");
}

TEST(GameOptions, AcceptsValuesAfterAnEqualsSignAndAStandardInputScript) {
    // A lone dash after --script= stands for standard input and must not be taken for a file name.
    GameOptions options = ParseGood({"--headless", "--script=-", "--frame-dt=0.02", "--embedded", "--seed=0"});
    EXPECT_TRUE(options.ReadsScriptFromStandardInput());
    EXPECT_DOUBLE_EQ(options.frameDelta, 0.02);
    EXPECT_TRUE(options.embedded);
    // An empty optional doesn't equal 0, so this also proves that the seed was given.
    EXPECT_EQ(options.seed, 0u);
}

TEST(GameOptions, HelpNeedsNothingElse) {
    EXPECT_TRUE(ParseGood({"--help"}).help);
    // Without -h this line would be refused, because --script needs --headless.
    EXPECT_TRUE(ParseGood({"-h", "--script", "x"}).help);
    // Help wins wherever it stands, even after an argument that would have stopped the parse.
    EXPECT_TRUE(ParseGood({"--seed", "soon", "--help"}).help) << "help wins over a bad value";
    EXPECT_TRUE(ParseGood({"--scene", "--help"}).help) << "and over a missing one";
}

TEST(GameOptions, TheWindowsRendererComesFromTheOptionThenTheEnvironmentThenAuto) {
    struct Case {
        std::vector<std::string> args;
        const char* environment;
        std::optional<RendererChoice> chosen;
    };
    // The option outranks the environment, and the variable isn't even judged when the option is
    // given: "auto" with "nonsense" succeeds. A variable that is set but empty is an error, unlike
    // one that is unset.
    const std::vector<Case> cases = {
        {{}, nullptr, RendererChoice::Auto},
        {{}, "software", RendererChoice::Software},
        {{}, "gpu", RendererChoice::Gpu},
        {{"--renderer", "gpu"}, nullptr, RendererChoice::Gpu},
        {{"--renderer=software"}, "gpu", RendererChoice::Software},
        {{"--renderer", "auto"}, "nonsense", RendererChoice::Auto},
        {{}, "nonsense", std::nullopt},
        {{}, "", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        // The error text is an output argument that must stay empty exactly when a choice is
        // returned.
        const std::optional<RendererChoice> chosen = ParseGood(c.args).ChosenRenderer(c.environment, error);
        const std::string label = (c.args.empty() ? "" : c.args.back()) + " / " + (c.environment ? c.environment : "unset");
        EXPECT_EQ(chosen, c.chosen) << label;
        EXPECT_EQ(error.empty(), c.chosen.has_value()) << label;
        // The message has to name the variable, as nothing on the command line would lead the
        // player to it.
        if (!chosen) {
            EXPECT_NE(error.find("PROPWASH_RENDERER"), std::string::npos) << error;
        }
    }
}

TEST(GameOptions, TheWindowOptionsAreReadForTheWindowOnly) {
    GameOptions options = ParseGood({"--fullscreen", "--window", "1600x900"});
    EXPECT_TRUE(options.fullscreen);
    EXPECT_EQ(options.window, (WindowSize{1600, 900}));
    GameOptions plain = ParseGood({});
    EXPECT_FALSE(plain.fullscreen);
    EXPECT_FALSE(plain.window.has_value()) << "the size it was left at, or the first start's";
    // The equals form works here too, and 320x180 is the smallest size accepted.
    EXPECT_EQ(ParseGood({"--window=320x180"}).window, (WindowSize{320, 180}));
}

TEST(GameOptions, TheLogLevelComesFromVerboseThenTheEnvironmentThenInfo) {
    struct Case {
        std::vector<std::string> args;
        const char* environment;
        std::optional<Log::Level> chosen;
    };
    // --verbose means Debug whatever the variable holds, even a word that isn't a level. Level
    // names are matched in lower case only, and "verbose" is an option but not a level.
    const std::vector<Case> cases = {
        {{}, nullptr, Log::Level::Info},
        {{}, "debug", Log::Level::Debug},
        {{}, "info", Log::Level::Info},
        {{}, "warning", Log::Level::Warning},
        {{}, "error", Log::Level::Error},
        {{"--verbose"}, nullptr, Log::Level::Debug},
        {{"--verbose"}, "error", Log::Level::Debug},
        {{"--headless", "--verbose"}, "nonsense", Log::Level::Debug},
        {{}, "DEBUG", std::nullopt},
        {{}, "verbose", std::nullopt},
        {{}, "", std::nullopt},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<Log::Level> chosen = ParseGood(c.args).ChosenLogLevel(c.environment, error);
        const std::string label = (c.args.empty() ? "" : c.args.back()) + " / " + (c.environment ? c.environment : "unset");
        EXPECT_EQ(chosen, c.chosen) << label;
        EXPECT_EQ(error.empty(), c.chosen.has_value()) << label;
        if (!chosen) {
            EXPECT_NE(error.find("PROPWASH_LOG needs debug, info, warning or error"), std::string::npos) << error;
        }
    }
}

// A bad line must give no options at all and a message containing the listed fragment. Where the
// fragment is only the option's name, the wording of the reason is left open.
TEST(GameOptions, RefusesABadCommandLineNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        std::string named;  // the message must contain this
    };
    // Frame times must be above 0 and at most 0.25, and 1e-9 is too short as well. nan needs its
    // own case because its comparisons with both limits are false, so it can slip through a check
    // for values outside them. An option is never taken as another's value: "--script --seed 1"
    // lacks a script. 30.02.2024 has the right form but isn't a date, as February had 29 days that
    // year.
    const std::vector<Case> cases = {
        {{"--frame-dt", "0.1"}, "--frame-dt needs --headless"},
        {{"--script", "x.txt"}, "--script needs --headless"},
        {{"--headless", "--frame-dt", "0.5"}, "--frame-dt"},
        {{"--headless", "--frame-dt", "0.2500001"}, "--frame-dt"},
        {{"--headless", "--frame-dt", "0"}, "--frame-dt"},
        {{"--headless", "--frame-dt", "-0.01"}, "--frame-dt"},
        {{"--headless", "--frame-dt", "1e-9"}, "--frame-dt"},
        {{"--headless", "--frame-dt", "nan"}, "--frame-dt"},
        {{"--headless", "--frame-dt", "inf"}, "--frame-dt"},
        {{"--headless", "--frame-dt", "1/60"}, "--frame-dt"},
        {{"--headless", "--frame-dt"}, "--frame-dt needs a value"},
        {{"--headless", "--script", "--seed", "1"}, "--script needs a value"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--seed", "12abc"}, "--seed"},
        {{"--clock", "2024-01-01 10:00:00"}, "--clock"},
        {{"--clock", "30.02.2024 10:00:00"}, "--clock"},
        {{"--scene", "3"}, "--scene"},
        {{"--scene", "-1"}, "--scene"},
        {{"--scene", "one"}, "--scene"},
        {{"--plane", "3"}, "--plane needs --scene 2"},
        {{"--scene", "1", "--plane", "3"}, "--plane needs --scene 2"},
        {{"--scene", "2", "--plane", "-4"}, "--plane"},
        {{"--server", "http://example.com"}, "--server"},
        {{"--server", "ftp://127.0.0.1"}, "--server"},
        {{"--server", "https://example.com", "--embedded"}, "exclude each other"},
        {{"--seed", "1", "--seed", "2"}, "--seed given twice"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--maximised"}, "unknown option \"--maximised\""},
        {{"play.txt"}, "unexpected argument \"play.txt\""},
        {{"--data", ""}, "--data needs a value"},
        {{"--renderer", "opengl"}, "--renderer needs auto, gpu or software"},
        {{"--renderer", ""}, "--renderer needs auto, gpu or software"},
        {{"--headless", "--renderer", "gpu"}, "--renderer is for the window"},
        {{"--headless", "--window", "1280x720"}, "--window is for the window"},
        {{"--headless", "--fullscreen"}, "--fullscreen is for the window"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--verbose=1"}, "--verbose takes no value"},
        {{"--window"}, "--window needs a value"},
        {{"--window", "10x"}, "--window needs WIDTHxHEIGHT in screen points, such as 1280x720 (width 320 to 16384, height 180 to 16384), not \"10x\""},
        {{"--window", "319x720"}, "--window needs WIDTHxHEIGHT"},
        {{"--window=1280x179"}, "--window needs WIDTHxHEIGHT"},
    };
    for (const Case& c : cases) {
        GameOptions::ParseResult result = GameOptions::Parse(c.args);
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        EXPECT_FALSE(result.options.has_value()) << line;
        EXPECT_NE(result.error.find(c.named), std::string::npos) << line << "-> " << result.error;
    }
    // The exit status is pinned because whatever starts the program may depend on it.
    EXPECT_EQ(GameOptions::ParseResult::kBadArgumentsStatus, 2);
}

}  // namespace
}  // namespace propwash::platform
