#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace propwash::testing {

// What a run of the built game left behind.
struct GameRun {
    int status = -1;  // the exit status, -1 when it did not exit normally
    std::string out;
    std::string err;
};

// The game binary of this build tree.
std::filesystem::path GameBinary();

// Runs the built game with these arguments and `script` on its standard input, no shell in between;
// its standard streams go through files in `scratch`.
GameRun RunGame(std::vector<std::string> arguments, const std::string& script, const std::filesystem::path& scratch);

// Standard output read as one JSON value a line (a line that does not parse reads as discarded).
std::vector<nlohmann::json> JsonLines(const std::string& out);

}  // namespace propwash::testing
