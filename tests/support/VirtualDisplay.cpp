/*
 * Runs a private X server for tests that need a screen and points DISPLAY at it for the life of
 * the object. The constructor starts Xvfb, learns its display number through a pipe and only then
 * changes the environment; StartWindowManager can add openbox afterwards and polls until it is
 * ready. Programs are started directly, without a shell. DISPLAY belongs to the whole process, so
 * code that opens the default display meanwhile gets this one.
 */
#include "tests/support/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace propwash::testing {
namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kWindowManager = "/usr/bin/openbox";
constexpr int kStartTimeoutMs = 10000;

// What Xvfb writes to its -displayfd once it listens: the display number and a newline.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    // Reads byte by byte up to the newline, so "99\n" gives "99". The timeout applies to each
    // byte; a timeout, an error or a closed pipe gives an empty string, which the constructor
    // takes as a failed start.
    while (number.empty() || number.back() != '\n') {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, kStartTimeoutMs) <= 0) return {};
        char c = 0;
        if (read(fd, &c, 1) != 1) return {};
        number += c;
    }
    number.pop_back();
    return number;
}

// A window manager lists the windows it manages on the root window, once its start is over (the
// first thing it sets, _NET_SUPPORTING_WM_CHECK, comes before it is ready for a new window).
bool WindowManagerIsReady() {
    // A null name means the display in DISPLAY, so the constructor must have set it first.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    // True asks only for an atom that already exists; the result is 0 while nobody has created the
    // name.
    const Atom check = XInternAtom(display, "_NET_CLIENT_LIST", True);
    bool ready = false;
    if (check != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* value = nullptr;
        // The call also succeeds when the property is missing, and then reports no type. The check
        // below therefore looks at the type; the window list itself may be empty.
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &left, &value) == Success) {
            ready = type == XA_WINDOW;
        }
        if (value) XFree(value);
    }
    XCloseDisplay(display);
    return ready;
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
    if (access(kXvfb, X_OK) != 0) return;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(pipeFds[1]);
    // With -displayfd the server picks a free number itself. Without -noreset it would reset
    // whenever its last client disconnects, as the readiness check does each time it closes its
    // connection.
    std::vector<std::string> arguments = {kXvfb, "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    // The pointers refer to the strings' own buffers, so the arguments must stay unchanged until
    // the spawn.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclose(&files, pipeFds[0]);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const bool spawned = posix_spawn(&_server, kXvfb, &files, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    // The parent must drop its copy of the write end, or the pipe would stay open after a server
    // that died early and the read would wait for the full timeout.
    close(pipeFds[1]);
    if (!spawned) {
        close(pipeFds[0]);
        _server = -1;
        return;
    }
    const std::string number = ReadDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    // Leaves _display empty, so the destructor won't touch DISPLAY, but the spawned server is
    // still ended there.
    if (number.empty()) return;
    _display = ":" + number;
    if (const char* old = std::getenv("DISPLAY")) _oldDisplay = old;
    setenv("DISPLAY", _display.c_str(), 1);
}

bool VirtualDisplay::StartWindowManager() {
    if (!Running() || _windowManager > 0 || access(kWindowManager, X_OK) != 0) return false;
    std::vector<std::string> arguments = {kWindowManager, "--sm-disable"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const bool spawned = posix_spawn(&_windowManager, kWindowManager, &files, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    if (!spawned) {
        _windowManager = -1;
        return false;
    }
    // Measured on the steady clock, so a change of the system time can't shorten or stretch the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (!WindowManagerIsReady()) {
        if (std::chrono::steady_clock::now() > deadline || waitpid(_windowManager, nullptr, WNOHANG) == _windowManager) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Works backwards: the window manager goes first, as it is a client of the server.
VirtualDisplay::~VirtualDisplay() {
    if (_windowManager > 0) {
        kill(_windowManager, SIGTERM);
        waitpid(_windowManager, nullptr, 0);
    }
    if (!_display.empty()) {
        // Reached only if the constructor changed DISPLAY; a variable that was not set before is
        // removed instead of being left empty.
        if (_oldDisplay) setenv("DISPLAY", _oldDisplay->c_str(), 1); else unsetenv("DISPLAY");
    }
    if (_server > 0) {
        kill(_server, SIGTERM);
        waitpid(_server, nullptr, 0);
    }
}

}  // namespace propwash::testing
