#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace propwash::server::testing {

// The real propwash-server binary run as a child process, its standard output on a pipe.
class ServerProcess {
public:
    struct Finished {
        int exitCode = -1;  // -1: killed by a signal or still running at the deadline
        std::string output;
    };

    static std::string BinaryPath();
    // Runs a command to its end (admin commands).
    static Finished RunToEnd(const std::vector<std::string>& arguments);

    // `cpus`, when given, is the affinity mask the process starts under (as taskset sets it).
    explicit ServerProcess(const std::vector<std::string>& arguments, const std::vector<int>& cpus = {});
    // The same with its standard error (the operator log) written to the file `stderrPath`.
    ServerProcess(const std::vector<std::string>& arguments, const std::string& stderrPath);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The next line of standard output, without its newline; nullopt at the deadline or at the end.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    void Signal(int signal);
    // The exit code once the process ends within `timeout`; -1 otherwise (then it is killed).
    int Wait(std::chrono::milliseconds timeout);

private:
    pid_t _pid = -1;
    int _stdout = -1;
    std::string _buffered;
};

}  // namespace propwash::server::testing
