#pragma once

#include <string>
#include <vector>

namespace propwash::platform {

enum class WindowKey { Space, Escape, Backspace, Return, Fullscreen };  // Fullscreen: F11

struct WindowKeyEvent {
    WindowKey key = WindowKey::Space;
    bool down = true;  // false: released. Auto-repeat presses are not reported.
};

enum class MouseAction { Down, Up, Move };

// The left mouse button (a click acts as a touch), in output pixels of the window's renderer.
struct WindowMouseEvent {
    MouseAction action = MouseAction::Down;
    float x = 0;
    float y = 0;
};

// A turn of the mouse wheel (or a two-finger swipe on a touchpad) over a point, in output pixels.
struct WindowWheelEvent {
    float x = 0;
    float y = 0;
    float notches = 0;  // positive turns towards the player: the content moves up, later rows show
};

// What the window delivered since the last pump, in arrival order within each list. It knows
// nothing of the engine's input: the game loop turns it into touches and keys.
struct WindowEvents {
    bool quit = false;
    bool resized = false;
    bool hidden = false;     // minimised, or (in a page) the tab was hidden
    bool focusLost = false;  // another window (or, in a page, another part of the browser) took the keys
    std::vector<WindowKeyEvent> keys;
    std::vector<WindowMouseEvent> mouse;  // Move only while the button is held
    std::vector<WindowWheelEvent> wheel;
    std::string typedText;                // UTF-8 typed into the focused text field

    void Clear() { *this = WindowEvents{}; }
};

}  // namespace propwash::platform
