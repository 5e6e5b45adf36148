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

// The device's own pixel ratio, read through the browser's getter even after the page has put its
// chosen ratio in its place.
EM_JS(double, DevicePixelRatio, (), {
    if (!Module.propwashDeviceRatio) {
        var own = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
                  Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
        Module.propwashDeviceRatio = own && own.get ? own.get.bind(window) : function() { return 1; };
    }
    return Module.propwashDeviceRatio() || 1;
});

// SDL makes the canvas as large as the window times window.devicePixelRatio whenever the window is
// resized: the chosen ratio stands in for the device's, and a resize makes SDL size the canvas anew.
EM_JS(void, UsePixelRatio, (double ratio), {
    Object.defineProperty(window, 'devicePixelRatio', {value : ratio, configurable : true, writable : true});
    window.dispatchEvent(new Event('resize'));
});

void StepRunning(void* loop) { static_cast<BrowserLoop*>(loop)->Step(emscripten_get_now()); }

}  // namespace

BrowserLoop::BrowserLoop(Engine& engine, WindowRenderer& window, bool adaptPixelRatio)
        : _engine(engine),
          _window(window),
          _adaptPixelRatio(adaptPixelRatio),
          _ratio(static_cast<float>(DevicePixelRatio())) {}

// A hidden tab, or a phone held upright (the page asks to turn it and the game cannot be seen).
// Focus moving to the browser's own bar is no reason: the page is still in view.
bool BrowserLoop::LeftThePlayer() const {
    const bool portrait = _window.Height() > _window.Width();
    return _events.hidden || portrait;
}

float BrowserLoop::PinPixelRatio(float ratio) {
    if (!_adaptPixelRatio) return 1.0f;
    const float before = _ratio.ratio();
    _ratio.Pin(ratio);
    if (_ratio.ratio() != before) UsePixelRatio(_ratio.ratio());
    return _ratio.ratio();
}

BrowserLoop* BrowserLoop::Current() { return running; }

void BrowserLoop::Start() {
    running = this;
    if (_adaptPixelRatio && _ratio.ratio() != _ratio.deviceRatio()) {
        UsePixelRatio(_ratio.ratio());
        // The window learns its new size from its events: before the first frame, nothing else is in them.
        _window.PumpEvents(_events);
    }
    _engine.SetScreenSize(_window.Width(), _window.Height());
    _engine.SetPixelsPerPoint(_window.PixelsPerPoint());
    // 0 frames per second: the browser's animation frames. simulate_infinite_loop=false returns from main.
    emscripten_set_main_loop_arg(StepRunning, this, 0, false);
}

void BrowserLoop::Step(double nowMs) {
    if (_previousMs < 0.0) _previousMs = nowMs;
    double realDelta = (nowMs - _previousMs) / 1000.0;
    const double period = WindowLoop::FramePeriod(_engine.targetFrameRate());
    if (period > 0.0 && realDelta + kPeriodSlackSeconds < period) return;
    _previousMs = nowMs;
    if (_adaptPixelRatio && _ratio.OnFrame(realDelta, _engine.targetFrameRate())) UsePixelRatio(_ratio.ratio());
    realDelta = std::min(realDelta, kLongestFrameSeconds);

    _window.PumpEvents(_events);
    if (_events.resized) {
        _engine.SetScreenSize(_window.Width(), _window.Height());
        _engine.SetPixelsPerPoint(_window.PixelsPerPoint());
    }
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
