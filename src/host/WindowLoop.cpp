/*
 * Drives the game from a window. Each turn of the loop pumps the window's events, turns them into
 * engine input, runs one frame by the measured time, draws the scene and sleeps for what is left
 * of the frame's period. Input has to be in the engine before the frame runs, and drawing comes
 * after it so that the picture shows that frame's result. The static helpers work on the events
 * they are given and keep nothing between calls.
 */
#include "host/WindowLoop.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "base/Clock.h"
#include "engine/Engine.h"
#include "host/Autopilot.h"
#include "render/WindowRenderer.h"
#include "ui/Canvas.h"
#include "ui/ScrollList.h"

namespace propwash::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// An empty result means that the key has no held state in the game, and FeedKey then leaves the
// input alone.
std::optional<KeyCode> HeldKeyFor(WindowKey key) {
    switch (key) {
        case WindowKey::Space: return KeyCode::Space;
        case WindowKey::Backspace: return KeyCode::Backspace;
        case WindowKey::Return: return KeyCode::Return;
        case WindowKey::Escape: return std::nullopt;      // the back key is a one-frame pulse
        case WindowKey::Fullscreen: return std::nullopt;  // the window's own key, not the game's
    }
    return std::nullopt;
}

// Only the press of Escape counts; its release is swallowed here, since a pulse has nothing to let
// go.
void FeedKey(const WindowKeyEvent& event, InputState& input) {
    if (event.key == WindowKey::Escape) {
        if (event.down) input.PressBack();
        return;
    }
    if (std::optional<KeyCode> key = HeldKeyFor(event.key)) input.SetKeyHeld(*key, event.down);
}

}  // namespace

WindowLoop::WindowLoop(Engine& engine, WindowRenderer& window) : _engine(engine), _window(window) {}

void WindowLoop::NoticeBackground(const WindowEvents& events, Engine& engine) {
    if (events.hidden || events.focusLost) engine.SendToBackground();
}

// Events are fed kind by kind: keys, pointer, wheel, then text. Order is kept within a kind but
// not between kinds.
void WindowLoop::FeedInput(const WindowEvents& events, Engine& engine, int outputWidth, int outputHeight) {
    InputState& input = engine.input();
    for (const WindowKeyEvent& key : events.keys) FeedKey(key, input);
    for (const WindowMouseEvent& mouse : events.mouse) {
        // The pointer arrives in output pixels and is stored in reference units, the ones the
        // canvases are laid out in.
        const Vector2 at = Canvas::ScreenToReference({mouse.x, mouse.y}, outputWidth, outputHeight);
        if (mouse.action == MouseAction::Down) {
            input.SetTouching(true);
            input.QueueClick(at);
        } else if (mouse.action == MouseAction::Move) {
            input.QueueDrag(at);
        } else if (mouse.action == MouseAction::Up) {
            input.SetTouching(false);
            input.QueueRelease(at);
        }
    }
    for (const WindowWheelEvent& wheel : events.wheel) {
        const Vector2 at = Canvas::ScreenToReference({wheel.x, wheel.y}, outputWidth, outputHeight);
        input.QueueScroll(at, wheel.notches * ScrollList::kWheelNotch);
    }
    if (!events.typedText.empty()) input.QueueText(events.typedText);
}

bool WindowLoop::TogglesFullscreen(const WindowEvents& events) {
    // Only the press is looked for; counting the release too would switch back as soon as the key
    // is let go.
    return std::any_of(events.keys.begin(), events.keys.end(),
                       [](const WindowKeyEvent& key) { return key.key == WindowKey::Fullscreen && key.down; });
}

double WindowLoop::FramePeriod(int targetFrameRate) {
    // Zero tells the loop not to sleep, and the check also keeps the division from a zero rate. A
    // rate of 60 gives about 0.0167.
    if (targetFrameRate <= 0 || targetFrameRate >= kUnpacedFrameRate) return 0.0;
    return 1.0 / targetFrameRate;
}

void WindowLoop::Run() {
    _engine.SetScreenSize(_window.Width(), _window.Height());
    _engine.SetPixelsPerPoint(_window.PixelsPerPoint());
    SteadyClock::time_point previous = SteadyClock::now();
    while (!_engine.quitRequested()) {
        // Taken before the events are pumped, so that pumping, running and drawing all count
        // towards the frame's period.
        const SteadyClock::time_point frameStart = SteadyClock::now();
        _window.PumpEvents(_events);
        if (_events.quit) break;
        if (TogglesFullscreen(_events)) _window.SetFullscreen(!_window.Fullscreen());
        if (_events.resized) {
            _engine.SetScreenSize(_window.Width(), _window.Height());
            _engine.SetPixelsPerPoint(_window.PixelsPerPoint());
        }
        NoticeBackground(_events, _engine);
        FeedInput(_events, _engine, _window.Width(), _window.Height());

        // Measured from start to start, so it includes the previous turn's sleep. The first frame
        // gets a delta close to zero.
        const double realDelta = std::chrono::duration<double>(frameStart - previous).count();
        previous = frameStart;
        // The clock moves before the frame runs, so the frame already sees its own time.
        if (Clock::IsSet()) Clock::Advance(realDelta);
        Autopilot::SteerBeforeFrame(_engine);
        _engine.Frame(realDelta);
        _drawer.Draw(_engine.scene(), _window);

        if (double period = FramePeriod(_engine.targetFrameRate()); period > 0.0) {
            // The wake-up time is counted from the frame's start: at 60 fps, 10 ms of work leave a
            // sleep of about 6.7 ms. When that moment has passed, the call returns at once.
            std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<SteadyClock::duration>(
                                                           std::chrono::duration<double>(period)));
        }
    }
}

}  // namespace propwash::platform
