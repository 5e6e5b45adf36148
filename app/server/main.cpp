// propwash-server: the game backend (serve) and its admin commands (title-data, outbox).
#include <iostream>
#include <string>
#include <vector>

#include "server/cli/CommandLine.h"
#include "server/cli/ServerCommands.h"

int main(int argc, char** argv) {
    using propwash::server::CommandLine;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLine commandLine;
    std::string error;
    if (!CommandLine::Parse(arguments, commandLine, error)) {
        std::cerr << "propwash-server: " << error << "\n" << CommandLine::Usage();
        return 2;
    }
    return propwash::server::ServerCommands::Run(commandLine, std::cout, std::cerr);
}
