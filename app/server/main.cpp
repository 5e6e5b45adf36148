// propwash-server: the game backend (serve) and its admin commands (title-data, outbox).
#include <malloc.h>

#include <iostream>
#include <string>
#include <vector>

#include "server/cli/CommandLine.h"
#include "server/cli/ServerCommands.h"

int main(int argc, char** argv) {
    using propwash::server::CommandLine;
#ifdef __GLIBC__
    // Request bodies of up to 4 MiB come and go on many threads. glibc raises its mmap threshold
    // after each large free, so later bodies would come from the threads' heaps and stay there once
    // freed; a fixed threshold maps every large body and hands it back to the system when it goes.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLine commandLine;
    std::string error;
    if (!CommandLine::Parse(arguments, commandLine, error)) {
        std::cerr << "propwash-server: " << error << "\n" << CommandLine::Usage();
        return 2;
    }
    return propwash::server::ServerCommands::Run(commandLine, std::cout, std::cerr);
}
