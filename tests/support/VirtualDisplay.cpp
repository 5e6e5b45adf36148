/*
 * Starts Xvfb, learns from a pipe which display number it picked, and points DISPLAY at it; the
 * destructor undoes both. Each failure on the way returns early with _display empty, which is what
 * Running reports.
 */
#include "tests/support/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace propwash::testing {
namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
// Applies to each wait for a byte, not to the whole number.
constexpr int kStartTimeoutMs = 10000;

// What Xvfb writes to its -displayfd once it listens: the display number and a newline.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    while (number.empty() || number.back() != '\n') {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, kStartTimeoutMs) <= 0) return {};
        char c = 0;
        // End of file, seen when the server exits early, also gives an empty result.
        if (read(fd, &c, 1) != 1) return {};
        number += c;
    }
    number.pop_back();
    return number;
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
    if (access(kXvfb, X_OK) != 0) return;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The child inherits the write end under this same number.
    const std::string fd = std::to_string(pipeFds[1]);
    std::vector<std::string> arguments = {kXvfb, "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclose(&files, pipeFds[0]);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const bool spawned = posix_spawn(&_server, kXvfb, &files, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    // Without closing the parent's copy, read would never see end of file if the server died.
    close(pipeFds[1]);
    if (!spawned) {
        close(pipeFds[0]);
        // After a failed spawn the pid is unspecified, so it is reset to keep the destructor from
        // signalling it.
        _server = -1;
        return;
    }
    const std::string number = ReadDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    // _server stays set, so the destructor still stops a server that gave no number.
    if (number.empty()) return;
    _display = ":" + number;
    if (const char* old = std::getenv("DISPLAY")) _oldDisplay = old;
    setenv("DISPLAY", _display.c_str(), 1);
}

VirtualDisplay::~VirtualDisplay() {
    if (!_display.empty()) {
        if (_oldDisplay) setenv("DISPLAY", _oldDisplay->c_str(), 1); else unsetenv("DISPLAY");
    }
    if (_server > 0) {
        kill(_server, SIGTERM);
        // Reaps the child, so no zombie is left.
        waitpid(_server, nullptr, 0);
    }
}

}  // namespace propwash::testing
