/*
 * Runs the built game as a child process through the shell and checks its exit status, its
 * standard output and its error output. Run feeds a script to standard input, redirects both
 * outputs into files of the test's temporary directory and returns their text. Runs that pass
 * Data() within one test share a data directory, which is how a later run can look at what an
 * earlier one saved. In these tests status 2 means a refused option, log level or script line, and
 * status 1 means content that could not be read.
 */
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/host/DriverTestScene.h"

namespace propwash::platform::testing {
namespace {

// Runs the built game with a script and a fresh data directory, keeping what it printed.
class PropwashBinary : public ::testing::Test {
protected:
    struct Outcome {
        // Stays -1 when the command did not exit normally, a value no exit status can take, so a
        // comparison with 0, 1 or 2 fails.
        int status = -1;
        std::string out;
        std::string err;
    };

    // arguments follow the game binary; prefixed: they are the whole command line, binary included.
    Outcome Run(const std::string& arguments, const std::string& script = "", bool prefixed = false) {
        // These three files are overwritten by the next Run in the same test, so the Outcome
        // carries copies of the text and not the paths.
        const std::filesystem::path scriptFile = directory.Path() / "script.txt";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the shell opens it. An empty script still gives an empty file, so the
        // game meets the end of its input at once and does not wait on the terminal.
        std::ofstream(scriptFile) << script;
        const std::filesystem::path outFile = directory.Path() / "out.txt";
        const std::filesystem::path errFile = directory.Path() / "err.txt";
        const std::string binary = prefixed ? std::string() : "'" + std::string(PROPWASH_BINARY_DIR) + "/propwash' ";
        // The paths stand in single quotes so that the shell keeps one with spaces as a single
        // word.
        const std::string command = binary + arguments +
                                    " < '" + scriptFile.string() + "' > '" + outFile.string() + "' 2> '" +
                                    errFile.string() + "'";
        Outcome outcome;
        int raw = std::system(command.c_str());
        // std::system returns a wait status, not the exit status itself, so it has to be unpacked
        // before it can be compared with 2.
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        outcome.out = Read(outFile);
        outcome.err = Read(errFile);
        return outcome;
    }
    // The fixture only names this folder and does not create it, so a test can tell from its
    // existence whether the game started writing.
    std::string Data() const { return "--data '" + (directory.Path() / "data").string() + "'"; }

    // Returns an empty string for a file that cannot be opened, the same as for an empty one.
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // GoogleTest builds a new fixture object for each test, so no test sees another's files.
    TemporaryDirectory directory;
};

TEST_F(PropwashBinary, ABadScriptLineEndsTheRunWithStatusTwoNamingTheLine) {
    Outcome outcome = Run("--headless --scene 2 --plane 0 " + Data(), "frames 2\nfly away\ndump\n");
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    EXPECT_NE(outcome.err.find("script line 2 (fly away): unknown command \"fly\""), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << "stdout carries only JSON lines: " << outcome.out;
}

TEST_F(PropwashBinary, BadOptionsEndWithStatusTwoBeforeAnythingRuns) {
    for (const std::string& arguments : {std::string("--headless --frame-dt 0.5"), std::string("--headless --scene 2 --plane 999"),
                                         std::string("--warp"), std::string("--headless --script '/nonexistent/demo.txt'")}) {
        // The script's dump would print a line if the game got as far as reading it.
        Outcome outcome = Run(arguments + " " + Data(), "dump\n");
        EXPECT_EQ(outcome.status, 2) << arguments << ": " << outcome.err;
        EXPECT_TRUE(outcome.out.empty()) << arguments;
        EXPECT_NE(outcome.err.find("propwash: "), std::string::npos) << arguments << ": " << outcome.err;
    }
}

TEST_F(PropwashBinary, EveryCommandAnswersHelpWithItsUsageAndStatusZero) {
    // One case pairs --help with a seed that is not a number: help has to win over the bad value.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"--help", "--headless"},
        {"-h", "--headless"},
        {"--headless --help", "--headless"},
        {"--headless --seed soon --help", "--headless"},
        {"prefs --help", "usage: propwash prefs"},
        {"prefs get --help", "usage: propwash prefs"},
        {"prefs set --help", "usage: propwash prefs"},
        {"prefs list --help", "usage: propwash prefs"},
    };
    for (const auto& [arguments, usage] : cases) {
        Outcome outcome = Run(arguments + " " + Data());
        EXPECT_EQ(outcome.status, 0) << arguments << ": " << outcome.err;
        EXPECT_NE(outcome.out.find(usage), std::string::npos) << arguments << ": " << outcome.out;
    }
    EXPECT_FALSE(std::filesystem::exists(directory.Path() / "data")) << "help starts nothing";
}

// Checks for a directory first because is_empty throws on a path that does not exist; a folder
// that has been deleted therefore counts as false, not as empty.
bool IsEmptyFolder(const std::filesystem::path& folder) {
    return std::filesystem::is_directory(folder) && std::filesystem::is_empty(folder);
}

// The demo ./run plays without a display flies ten minutes of autopilot: on the player's own save it
// would put the bot's record and levels there.
TEST_F(PropwashBinary, TheDemoPlaysOnAThrowawaySaveAndLeavesTheDefaultDataDirectoryUntouched) {
    const std::filesystem::path home = directory.Path() / "home";
    const std::filesystem::path temporary = directory.Path() / "tmp";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(temporary);
    // HOME and both XDG variables lead to one empty folder, so a write to any default place shows
    // up there; TMPDIR has its own folder so that leftovers of the throwaway save can be told
    // apart.
    const std::string environment = "HOME='" + home.string() + "' XDG_DATA_HOME='" + home.string() +
                                    "' XDG_CONFIG_HOME='" + home.string() + "' TMPDIR='" + temporary.string() + "' ";
    const std::string demo = std::string(PROPWASH_SOURCE_DIR) + "/scripts/play-demo";
    const std::string binary = std::string(PROPWASH_BINARY_DIR) + "/propwash";
    const std::filesystem::path outFile = directory.Path() / "demo.txt";
    const std::string command = environment + "'" + demo + "' '" + binary + "' --seed 3 > '" + outFile.string() +
                                "' 2> '" + (directory.Path() / "demo-err.txt").string() + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << Read(directory.Path() / "demo-err.txt");
    const std::string out = Read(outFile);
    ASSERT_FALSE(out.empty());
    // Searching from size - 2 skips the final newline: in "a\nb\n" the search starts at index 2,
    // finds the newline at 1 and yields "b\n". With a single line rfind gives npos, and adding 1
    // wraps to 0, the whole text.
    const std::string lastLine = out.substr(out.rfind('\n', out.size() - 2) + 1);
    EXPECT_EQ(nlohmann::json::parse(lastLine)["scene"], 1) << "the demo ends on the menu";
    EXPECT_TRUE(IsEmptyFolder(home)) << "nothing written under HOME or the XDG directories";
    EXPECT_TRUE(IsEmptyFolder(temporary)) << "the throwaway save is removed afterwards";

    // Given --data, the demo's save is kept there.
    const std::filesystem::path kept = directory.Path() / "kept";
    const std::string keeping = environment + "'" + demo + "' '" + binary + "' --seed 3 --data '" + kept.string() +
                                "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(keeping.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(kept / "prefs.sqlite"));
    EXPECT_TRUE(IsEmptyFolder(home));
}

// The game's own trace (a save sent, a backup due, a level table) is for developers: a run shows it
// only when asked.
TEST_F(PropwashBinary, TheGamesDiagnosticLinesShowOnlyAtTheDebugLevel) {
    // A guest login, a short flight and the menu again: saves are sent and the backups fall due.
    const std::string script =
        "frames 3\nclick OnPlayAsGuestButtonClicked\nframes 10\nkey escape\nframes 2\nclick OnPlayButtonClick\n"
        "frames 2\nautopilot on\nwait 20\nautopilot off\nwait 30\nwait 30\nwait 30\nclick ToMenu\nwait 2\n";
    const std::vector<std::string> traces = {"Data send!", " day", " yesterday"};
    struct Case {
        std::string environment;
        std::string arguments;
        bool shown;
    };
    // The last case sets the two against each other: --verbose wins over a stricter PROPWASH_LOG.
    const std::vector<Case> cases = {
        {"", "", false},
        {"PROPWASH_LOG=info ", "", false},
        {"", "--verbose", true},
        {"PROPWASH_LOG=debug ", "", true},
        {"PROPWASH_LOG=error ", "--verbose", true},
    };
    for (const Case& c : cases) {
        // The element's offset in the vector numbers the folder (data0 to data4), so each run
        // starts without the save of the one before.
        const std::filesystem::path data = directory.Path() / ("data" + std::to_string(&c - cases.data()));
        const std::string label = c.environment + c.arguments;
        Outcome outcome = Run(c.environment + "'" + std::string(PROPWASH_BINARY_DIR) + "/propwash' --headless --seed 3 --clock '01.06.2024 08:00:00' " +
                                  c.arguments + " --data '" + data.string() + "'",
                              script, /*prefixed=*/true);
        ASSERT_EQ(outcome.status, 0) << label << ": " << outcome.err;
        for (const std::string& trace : traces) {
            // Compares found with expected, so the quiet cases fail on a line too many just as the
            // debug cases fail on a missing one.
            EXPECT_EQ(outcome.err.find(trace) != std::string::npos, c.shown) << label << " / " << trace << ":\n" << outcome.err;
        }
        EXPECT_EQ(outcome.err.find("[debug] Data send!") != std::string::npos, c.shown) << label << ":\n" << outcome.err;
    }
    Outcome refused = Run("PROPWASH_LOG=loud '" + std::string(PROPWASH_BINARY_DIR) + "/propwash' --headless " + Data(), "dump\n", true);
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find("PROPWASH_LOG needs debug, info, warning or error, not \"loud\""), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty());
}

TEST_F(PropwashBinary, MissingContentStopsTheStartWithStatusOne) {
    // Set in the test process because the shell and the game inherit its environment. The checks
    // before unsetenv are EXPECT and not ASSERT: an early return would leave the variable set for
    // later tests in this process.
    setenv("PROPWASH_DATA_DIR", "/nonexistent/content", 1);
    for (const std::string& arguments : {std::string("--headless"), std::string("--headless --scene 2 --plane 0")}) {
        Outcome outcome = Run(arguments + " " + Data(), "dump\n");
        EXPECT_EQ(outcome.status, 1) << arguments << ": " << outcome.err;
        EXPECT_TRUE(outcome.out.empty()) << arguments;
        EXPECT_NE(outcome.err.find("content cannot be read"), std::string::npos) << arguments << ": " << outcome.err;
    }
    unsetenv("PROPWASH_DATA_DIR");
}

TEST_F(PropwashBinary, AFlightStartsFromTheCommandLineAndItsSaveOutlivesTheRun) {
    Outcome flight = Run("--headless --scene 2 --plane 0 --seed 7 --clock '01.06.2024 08:00:00' " + Data(),
                         "# a short look\nframes 3\ndump\n");
    ASSERT_EQ(flight.status, 0) << flight.err;
    nlohmann::json dump = nlohmann::json::parse(flight.out);
    EXPECT_EQ(dump["scene"], 2);
    // The first newline is also the last character, so there is exactly one line.
    EXPECT_EQ(flight.out.find('\n'), flight.out.size() - 1) << "one JSON line";

    // A second process reads the value, so it must have reached the disk. "present" is checked as
    // well because the plane's id is 0, which alone might be taken for a default.
    Outcome saved = Run("prefs " + Data() + " get idPlayerPlane int");
    ASSERT_EQ(saved.status, 0) << saved.err;
    nlohmann::json line = nlohmann::json::parse(saved.out);
    EXPECT_EQ(line["present"], true) << saved.out;
    EXPECT_EQ(line["value"], 0);
}

}  // namespace
}  // namespace propwash::platform::testing
