#pragma once

#include "host/SceneDrawer.h"
#include "render/WindowEvents.h"

namespace propwash::platform {

class Engine;
class WindowRenderer;

// The game in a window: pumps the window's events into the engine's input, runs a frame of the
// measured real time, draws it, and paces itself to Application::targetFrameRate (999: unpaced).
// A set device clock (--clock) moves on with the real time of every frame. F11 toggles fullscreen.
class WindowLoop {
public:
    static constexpr int kUnpacedFrameRate = 999;

    WindowLoop(Engine& engine, WindowRenderer& window);
    // Until the window is closed or the game quits.
    void Run();

    // The window's events as the game's input: Space climbs while held, Escape is the back key, a
    // left click is a touch while held and also a UI click at that point (moves while held drag, the
    // release lets go), a wheel turn scrolls the list under the pointer, typed text goes to the
    // focused field. Points are output pixels of a renderer of that size.
    static void FeedInput(const WindowEvents& events, Engine& engine, int outputWidth, int outputHeight);
    // A window minimised, hidden or left for another sends the game to the background.
    static void NoticeBackground(const WindowEvents& events, Engine& engine);
    // F11 was pressed in these events: the window goes to or leaves fullscreen.
    static bool TogglesFullscreen(const WindowEvents& events);
    // Seconds one frame should take at that target rate; 0 for unpaced (or a rate that is not positive).
    static double FramePeriod(int targetFrameRate);

private:
    Engine& _engine;
    WindowRenderer& _window;
    WindowEvents _events;
    SceneDrawer _drawer;
};

}  // namespace propwash::platform
