#pragma once

#include <functional>

#include "host/PixelRatioGovernor.h"
#include "host/SceneDrawer.h"
#include "render/WindowEvents.h"

namespace propwash::platform {

class Engine;
class WindowRenderer;

// The game in a browser page: the page owns the loop, so each animation frame the browser asks for
// runs one game frame (the window's events, the measured real time, the drawing) and returns. Nothing
// blocks: backend answers and other queued work run inside Engine::Frame. A target frame rate below
// the display's skips animation frames until its period has passed. A hidden tab or a phone turned
// upright sends the game to the background (a flight pauses), every frame while it lasts. Drawing
// on the GPU, the canvas's pixels per CSS pixel follow the frame rate (PixelRatioGovernor).
class BrowserLoop {
public:
    // adaptPixelRatio: the window draws at the device's pixel ratio (not kept to CSS pixels), so the
    // loop may choose a lower one.
    BrowserLoop(Engine& engine, WindowRenderer& window, bool adaptPixelRatio);
    // Hands the loop to the browser; returns at once. The loop lives until the page is closed.
    void Start();
    // One animation frame at the given time in milliseconds (the browser's clock).
    void Step(double nowMs);

    // The running loop, for the page's hooks (nullptr before Start).
    static BrowserLoop* Current();
    Engine& engine() { return _engine; }
    // Seconds of real time the frames have run.
    double RunSeconds() const { return _runSeconds; }
    // Holds the canvas at that pixel ratio (0: adapts again); returns the ratio in use.
    float PinPixelRatio(float ratio);
    float PixelRatio() const { return _adaptPixelRatio ? _ratio.ratio() : 1.0f; }

private:
    bool LeftThePlayer() const;

    Engine& _engine;
    WindowRenderer& _window;
    bool _adaptPixelRatio;
    PixelRatioGovernor _ratio;
    WindowEvents _events;
    SceneDrawer _drawer;
    double _previousMs = -1.0;
    double _runSeconds = 0.0;
};

}  // namespace propwash::platform
