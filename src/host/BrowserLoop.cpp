#include "host/BrowserLoop.h"

#include <emscripten.h>

#include <algorithm>

#include "base/Clock.h"
#include "engine/Engine.h"
#include "host/Autopilot.h"
#include "host/WindowLoop.h"
#include "render/WindowRenderer.h"

namespace propwash::platform {
namespace {

// A hidden tab gets no animation frames; the first frame back must not simulate the whole absence.
constexpr double kLongestFrameSeconds = 0.25;
// Animation frames come a little early now and then; a frame that is this close counts as due.
constexpr double kPeriodSlackSeconds = 0.002;

BrowserLoop* running = nullptr;

void StepRunning(void* loop) { static_cast<BrowserLoop*>(loop)->Step(emscripten_get_now()); }

}  // namespace

BrowserLoop::BrowserLoop(Engine& engine, WindowRenderer& window) : _engine(engine), _window(window) {}

// A hidden tab, or a phone held upright (the page asks to turn it and the game cannot be seen).
// Focus moving to the browser's own bar is no reason: the page is still in view.
bool BrowserLoop::LeftThePlayer() const {
    const bool portrait = _window.Height() > _window.Width();
    return _events.hidden || portrait;
}

BrowserLoop* BrowserLoop::Current() { return running; }

void BrowserLoop::Start() {
    running = this;
    _engine.SetScreenSize(_window.Width(), _window.Height());
    // 0 frames per second: the browser's animation frames. simulate_infinite_loop=false returns from main.
    emscripten_set_main_loop_arg(StepRunning, this, 0, false);
}

void BrowserLoop::Step(double nowMs) {
    if (_previousMs < 0.0) _previousMs = nowMs;
    double realDelta = (nowMs - _previousMs) / 1000.0;
    const double period = WindowLoop::FramePeriod(_engine.targetFrameRate());
    if (period > 0.0 && realDelta + kPeriodSlackSeconds < period) return;
    _previousMs = nowMs;
    realDelta = std::min(realDelta, kLongestFrameSeconds);

    _window.PumpEvents(_events);
    if (_events.resized) _engine.SetScreenSize(_window.Width(), _window.Height());
    if (LeftThePlayer()) {
        _engine.SendToBackground();
        // The time the page was away is not played: the game pauses before it would move on.
        if (_events.hidden) realDelta = 0.0;
    }
    _runSeconds += realDelta;
    WindowLoop::FeedInput(_events, _engine, _window.Width(), _window.Height());
    if (Clock::IsSet()) Clock::Advance(realDelta);
    Autopilot::SteerBeforeFrame(_engine);
    _engine.Frame(realDelta);
    _drawer.Draw(_engine.scene(), _window);
}

}  // namespace propwash::platform
