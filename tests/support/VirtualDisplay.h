#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace propwash::testing {

// An X server of its own for one test: Xvfb on a free display number, named in DISPLAY while it
// lives (the old DISPLAY comes back afterwards). Its OpenGL is Mesa's, drawn on the CPU.
class VirtualDisplay {
public:
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // False when Xvfb is missing or did not start.
    bool Running() const { return !_display.empty(); }
    const std::string& Display() const { return _display; }
    // Runs a window manager (openbox) on the display, as a desktop has, until the display ends:
    // fullscreen and a window's frame are its work. Returns once it manages windows; false when it
    // is missing or did not start.
    bool StartWindowManager();

private:
    pid_t _server = -1;
    pid_t _windowManager = -1;
    std::string _display;
    std::optional<std::string> _oldDisplay;
};

}  // namespace propwash::testing
