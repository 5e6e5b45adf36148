#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/DateTime.h"
#include "base/Vector.h"
#include "host/SceneDrawer.h"

namespace propwash::platform {

class Engine;
class OffscreenRenderer;

// Plays the game without a window from a script of commands, one per line (see Usage()), at a
// fixed frame delta. stdout (out) carries only the JSON lines of `dump` and `prefs`; a command that
// cannot run stops the script with a message naming its line on err and status 2.
// The device clock follows the driver's frames in unscaled time: constructing a driver fixes the
// clock (at its set value, or the real time now), and every frame advances it by the frame delta.
class HeadlessDriver {
public:
    static constexpr int kScriptFailedStatus = 2;

    // The JSON line `prefs KEY TYPE` prints, or nothing for a TYPE the game does not read. The game
    // supplies it: only it knows how its protected values are kept.
    using PrefsReader = std::function<std::optional<std::string>(std::string_view key, std::string_view type)>;

    // frameDelta: seconds of unscaled time per frame, from 0.001 to 0.25.
    HeadlessDriver(Engine& engine, double frameDelta, std::ostream& out, std::ostream& err);
    void SetPrefsReader(PrefsReader reader) { _prefsReader = std::move(reader); }
    // Runs before every frame: the game lets its backend's answers to earlier requests arrive
    // first, so a script sees the same answers at the same frame on every run.
    void SetBeforeFrame(std::function<void()> beforeFrame) { _beforeFrame = std::move(beforeFrame); }
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    // Runs the script to its end, or until the game asks to quit: 0, or 2 after the message.
    int Run(std::istream& script);
    // One script line (blank lines and # comments do nothing). False with the reason in error.
    bool Execute(std::string_view line, std::string& error);
    // Frames as the script runs them: the autopilot steers first, the clock moves with each.
    void RunFrames(long long count);

    long long framesRun() const { return _framesRun; }
    double elapsedSeconds() const { return static_cast<double>(_framesRun) * _frameDelta; }
    static std::string_view Usage();

private:
    using Words = std::vector<std::string>;

    bool Dispatch(const Words& words, std::string_view rest, std::string& error);
    bool Wait(const Words& words, std::string& error);
    bool Frames(const Words& words, std::string& error);
    bool MoveClock(const Words& words, std::string& error);
    bool SetHold(const Words& words, std::string& error);
    bool SetTouch(const Words& words, std::string& error);
    bool PressKey(const Words& words, std::string& error);
    bool ClickHandler(const Words& words, std::string& error);
    bool ClickPath(const Words& words, std::string& error);
    bool Type(const Words& words, std::string_view rest, std::string& error);
    bool SetSlider(const Words& words, std::string& error);
    bool Drag(const Words& words, std::string& error);
    bool TurnWheel(const Words& words, std::string& error);
    static std::optional<Vector2> ParsePoint(std::string_view x, std::string_view y);
    bool Dump(const Words& words, std::string& error);
    bool Prefs(const Words& words, std::string& error);
    bool Screenshot(const Words& words, std::string& error);
    bool SwitchAutopilot(const Words& words, std::string& error);

    void RunFrame();
    // Sets the device clock to its base plus the frames run since, rounded to the millisecond, so that
    // sixty frames of 1/60 s read exactly one second later (summing the deltas would drift below it).
    void SyncClock();
    void PrintLine(const std::string& json);

    Engine& _engine;
    double _frameDelta;
    PrefsReader _prefsReader;
    std::function<void()> _beforeFrame;
    std::ostream& _out;
    std::ostream& _err;
    long long _framesRun = 0;
    DateTime _clockBase;  // universal time the device clock read at frame _clockBaseFrame
    long long _clockBaseFrame = 0;
    bool _scriptHoldsSpace = false;  // what the script asked for, restored when the autopilot lets go
    std::unique_ptr<OffscreenRenderer> _screenshots;  // made on the first screenshot
    SceneDrawer _drawer;
};

}  // namespace propwash::platform
