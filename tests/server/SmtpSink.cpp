/*
 * Makes a throwaway certificate with openssl, runs the Python sink as a child and learns its port
 * from the first line the child prints. The constructor spawns with port 0; Stop ends the child
 * but keeps the port number, and Start spawns with that number again. Mails come back through the
 * folder and not the pipe: WaitForMail polls for N.eml and Read loads a file from there.
 */
#include "tests/server/SmtpSink.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace propwash::server::testing {
namespace {

bool Exists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

// The first line the child writes, within a few seconds.
std::string FirstLine(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd readable{fd, POLLIN, 0};
        // Waits in slices of 100 ms, so a silent child cannot hold the loop past the deadline.
        if (poll(&readable, 1, 100) <= 0) continue;
        char c = 0;
        // End of file means the child died before finishing the line; what was read so far is
        // returned, often nothing.
        if (read(fd, &c, 1) != 1 || c == '\n') break;
        line += c;
    }
    return line;
}

}  // namespace

SmtpSink::SmtpSink(const std::string& directory, Options options)
        : _directory(directory),
          _options(std::move(options)),
          _certificate(directory + "/sink-cert.pem"),
          _key(directory + "/sink-key.pem") {
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
        "-addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
        _key + "' -out '" + _certificate + "' >/dev/null 2>&1";
    // When openssl fails no child is started, and Running() stays false.
    if (std::system(command.c_str()) == 0) Spawn(0);
}

SmtpSink::~SmtpSink() { Stop(); }

bool SmtpSink::Spawn(int port) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    std::vector<std::string> words = {"python3",    std::string(PROPWASH_TESTS_DIR) + "/server/smtp_sink.py",
                                      "--dir",      _directory,
                                      "--cert",     _certificate,
                                      "--key",      _key,
                                      "--port",     std::to_string(port),
                                      "--user",     _options.user,
                                      "--password", _options.password};
    if (_options.implicitTls) words.push_back("--implicit-tls");
    if (_options.noTls) words.push_back("--no-tls");
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp("python3", argv.data());
        // Reached only if execvp failed; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // While the parent held this end open, a dead child would never show as end of file.
    close(pipeEnds[1]);
    const std::string line = FirstLine(pipeEnds[0]);
    close(pipeEnds[0]);
    _pid = pid;
    // An empty or non-numeric line gives 0, which counts as a failed start.
    _port = std::atoi(line.c_str());
    return _port > 0;
}

void SmtpSink::Stop() {
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    // Reaps the child, so it is gone before Start can ask for its port again.
    waitpid(_pid, nullptr, 0);
    _pid = -1;
}

bool SmtpSink::Start() {
    if (_pid > 0) return true;
    const int port = _port;
    return Spawn(port);
}

std::optional<std::string> SmtpSink::WaitForMail(int n, std::chrono::milliseconds timeout) const {
    const std::string base = _directory + "/" + std::to_string(n);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Returns the name without its suffix, so a caller can add .eml, .txt or .html.
        if (Exists(base + ".eml")) return base;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

std::string SmtpSink::Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace propwash::server::testing
