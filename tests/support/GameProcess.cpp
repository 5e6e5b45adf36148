/*
 * Runs the built game as a child process and collects its exit status and both output streams.
 * RunGame writes the script to a file, points the child's descriptors 0, 1 and 2 at files in the
 * scratch directory, waits for it to end and reads the results back; JsonLines then splits such
 * output.
 */
#include "tests/support/GameProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace propwash::testing {
namespace {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::filesystem::path GameBinary() { return std::filesystem::path(PROPWASH_BINARY_DIR) / "propwash"; }

GameRun RunGame(std::vector<std::string> arguments, const std::string& script, const std::filesystem::path& scratch) {
    const std::filesystem::path in = scratch / "script.txt";
    const std::filesystem::path out = scratch / "out.txt";
    const std::filesystem::path err = scratch / "err.txt";
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the child opens it.
    std::ofstream(in) << script;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
    // Files, unlike pipes, cannot fill up and block the child while the parent sits in waitpid.
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string binary = GameBinary().string();
    arguments.insert(arguments.begin(), binary);
    std::vector<char*> argv;
    // argv points into the strings of arguments, so the vector must not change from here until the
    // spawn.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    GameRun run;
    if (posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        int raw = 0;
        waitpid(child, &raw, 0);
        // A child ended by a signal has no exit status and reads as -1.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    posix_spawn_file_actions_destroy(&files);
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}

std::vector<nlohmann::json> JsonLines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) lines.push_back(nlohmann::json::parse(line, nullptr, false));
    return lines;
}

}  // namespace propwash::testing
