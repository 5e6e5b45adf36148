/*
 * Runs the server binary as a child process and hands its standard output to tests line by line.
 * Both constructors fork through Spawn, which leaves the read end of a pipe in `_stdout`; ReadLine
 * polls that pipe and keeps unread text in `_buffered` between calls. Signal, Wait and the
 * destructor share `_pid`, which is positive only while there is a child left to reap.
 */
#include "tests/server/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace propwash::server::testing {
namespace {

pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<int>& cpus, int& stdoutRead,
            const std::string& stderrPath = "") {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const std::string binary = ServerProcess::BinaryPath();
    std::vector<std::string> argvText = arguments;
    argvText.insert(argvText.begin(), binary);
    pid_t pid = fork();
    if (pid == 0) {
        // The mask is set before execv because affinity survives it, so the server runs under it
        // from its first instruction.
        if (!cpus.empty()) {
            cpu_set_t mask;
            CPU_ZERO(&mask);
            for (int cpu : cpus) CPU_SET(cpu, &mask);
            if (sched_setaffinity(0, sizeof mask, &mask) != 0) _exit(126);
        }
        dup2(pipeEnds[1], STDOUT_FILENO);
        if (!stderrPath.empty()) {
            const int log = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (log >= 0) dup2(log, STDERR_FILENO);
        }
        // Descriptor 1 now holds the pipe, so both originals go; a read end kept here would be
        // inherited by the server.
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> argv;
        for (std::string& word : argvText) argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // The parent must drop its write end, or read() would never report the end of output after the
    // child exits.
    close(pipeEnds[1]);
    stdoutRead = pipeEnds[0];
    return pid;
}

}  // namespace

std::string ServerProcess::BinaryPath() { return std::string(PROPWASH_BINARY_DIR) + "/propwash-server"; }

ServerProcess::Finished ServerProcess::RunToEnd(const std::vector<std::string>& arguments) {
    ServerProcess process(arguments);
    Finished finished;
    // The ten seconds apply to each line, not to the whole run; the loop ends at the end of output
    // or after a silence that long.
    while (std::optional<std::string> line = process.ReadLine(std::chrono::seconds(10))) {
        finished.output += *line + "\n";
    }
    finished.exitCode = process.Wait(std::chrono::seconds(10));
    return finished;
}

ServerProcess::ServerProcess(const std::vector<std::string>& arguments, const std::vector<int>& cpus) {
    _pid = Spawn(arguments, cpus, _stdout);
}

ServerProcess::ServerProcess(const std::vector<std::string>& arguments, const std::string& stderrPath) {
    _pid = Spawn(arguments, {}, _stdout, stderrPath);
}

ServerProcess::~ServerProcess() {
    if (_pid > 0) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
    if (_stdout >= 0) close(_stdout);
}

std::optional<std::string> ServerProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        std::size_t newline = _buffered.find('\n');
        if (newline != std::string::npos) {
            std::string line = _buffered.substr(0, newline);
            _buffered.erase(0, newline + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || _stdout < 0) return std::nullopt;
        pollfd readable{_stdout, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char chunk[4096];
        ssize_t got = read(_stdout, chunk, sizeof chunk);
        if (got <= 0) {
            // Output that ends without a newline still counts as a line: after "a\nb" the calls
            // give "a", "b", then nullopt.
            if (_buffered.empty()) return std::nullopt;
            std::string rest = std::move(_buffered);
            _buffered.clear();
            return rest;
        }
        _buffered.append(chunk, static_cast<std::size_t>(got));
    }
}

void ServerProcess::Signal(int signal) {
    if (_pid > 0) kill(_pid, signal);
}

int ServerProcess::Wait(std::chrono::milliseconds timeout) {
    if (_pid <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        pid_t done = waitpid(_pid, &status, WNOHANG);
        if (done == _pid) {
            // Once reaped, the pid may be reused by the system, so it is forgotten here and
            // neither Signal nor the destructor can hit a stranger. On a timeout it stays set, and
            // the destructor kills and reaps the child.
            _pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

}  // namespace propwash::server::testing
