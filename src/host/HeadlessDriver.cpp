/*
 * Plays a text script against the engine, one line at a time and with no window: Run reads a line,
 * Execute splits it into words, and Dispatch hands them to the method for that command. Commands
 * that press, type, drag or scroll pass their input on and then run at least one frame, while
 * hold, release, touch and clock only set state for later frames. Frames go through RunFrame,
 * which keeps the device clock in step with the frame count. A command fails by filling the error
 * string and returning false, and Run then stops the script.
 */
#include "host/HeadlessDriver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>

#include "base/Clock.h"
#include "base/FloatChars.h"
#include "engine/Engine.h"
#include "engine/ObjectPath.h"
#include "host/Autopilot.h"
#include "host/SceneDump.h"
#include "render/OffscreenRenderer.h"
#include "ui/Button.h"
#include "ui/ScrollList.h"
#include "ui/Slider.h"
#include "ui/TextInput.h"

namespace propwash::platform {
namespace {

// Dispatch does not read this text, so a command added or changed there has to be written here as
// well.
constexpr std::string_view kUsage =
    "wait SECONDS             run frames for that much unscaled time (a paused game still ends its wait)\n"
    "frames N                 run N frames\n"
    "clock +SECONDS | clock -SECONDS | clock \"dd.MM.yyyy HH:mm:ss\"   move the device clock, no frames\n"
    "hold space | release space | touch down | touch up\n"
    "key escape               the back key, held for one frame; runs one frame\n"
    "click HANDLER [N]        press the N-th (from 0) visible, unblocked button bound to HANDLER; one frame\n"
    "click-path PATH          press the button at that object path; runs one frame\n"
    "type PATH TEXT           set a text input (TEXT: the rest of the line, or one \"quoted\" word); one frame\n"
    "slider PATH VALUE        set a slider to VALUE (0 to 1); runs one frame\n"
    "drag X1 Y1 X2 Y2 SECONDS a pointer goes down at X1 Y1 (reference pixels, y down), moves evenly to\n"
    "                         X2 Y2 over SECONDS (a frame each step) and is let go there; 0 s: a tap\n"
    "wheel X Y NOTCHES        turn the wheel over X Y (positive: towards the player); runs one frame\n"
    "dump                     one JSON line describing what the player sees\n"
    "prefs KEY TYPE           one JSON line {\"key\", \"type\", \"present\", \"value\"}; TYPE int, float, string,\n"
    "                         bool or plainfloat\n"
    "screenshot FILE.png      offscreen render of the current frame\n"
    "autopilot on|off         the flight's pilot holds or releases the climb input every frame\n";

// More than a month of game time in one command is a typo, not a test.
constexpr double kMaxWaitSeconds = 31.0 * 24.0 * 3600.0;
// Bounds `frames` alone. A wait is bounded by its seconds and may run more: the longest one at a
// frame delta of 0.001 is 2,678,400,000 frames, which is why frame counts are long long.
constexpr long long kMaxFrames = 1'000'000'000LL;
// In milliseconds the largest move is 1e13, well inside the range of the long long that llround
// returns.
constexpr double kMaxClockMoveSeconds = 1e10;  // about 300 years either way
constexpr double kMaxDragSeconds = 60.0;
constexpr double kMaxWheelNotches = 1000.0;

// The carriage return counts as a blank because std::getline leaves it at the end of a line that
// was saved with CR LF endings.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

// Splits a line into words at blanks. A word in double quotes may hold blanks and the escapes \" and
// \\. starts[i] is where word i begins in the line.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::vector<std::size_t>& starts,
                std::string& error) {
    // Each word adds one entry to starts and one to words, so on success the two have the same
    // length. A quote opens a quoted word only as the word's first character: a"b is a plain word
    // of three characters, and "" is an empty word.
    std::size_t pos = 0;
    while (true) {
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        if (pos >= line.size()) return true;
        starts.push_back(pos);
        std::string word;
        if (line[pos] != '"') {
            while (pos < line.size() && !IsBlank(line[pos])) word += line[pos++];
            words.push_back(std::move(word));
            continue;
        }
        ++pos;
        bool closed = false;
        while (pos < line.size()) {
            char c = line[pos++];
            if (c == '"') {
                closed = true;
                break;
            }
            // Any other backslash stays as it is: "a\"b" gives a"b, while "a\b" keeps its
            // backslash.
            if (c == '\\' && pos < line.size() && (line[pos] == '"' || line[pos] == '\\')) c = line[pos++];
            word += c;
        }
        if (!closed) {
            error = "a quoted word has no closing \"";
            return false;
        }
        // Text glued to the closing quote, as in "a"b, is an error, so it can neither join the
        // word nor silently become a second one.
        if (pos < line.size() && !IsBlank(line[pos])) {
            error = "a quoted word must be followed by a blank";
            return false;
        }
        words.push_back(std::move(word));
    }
}

std::optional<double> ParseNumber(std::string_view text) {
    double value = 0.0;
    const char* last = text.data() + text.size();
    const auto [end, status] = FromChars(text.data(), last, value);
    // The whole text has to be a number, so 1.5s fails because parsing stops at the s. Infinities
    // and NaN are refused here because NaN compares false with both ends of a range and would pass
    // the callers' limit checks.
    if (text.empty() || status != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<long long> ParseCount(std::string_view text) {
    long long value = 0;
    const char* last = text.data() + text.size();
    const auto [end, status] = std::from_chars(text.data(), last, value);
    // std::from_chars accepts a minus sign but no plus, so -3 is parsed and then refused for its
    // sign, while +3 is not parsed at all. A number too large for long long comes back with an
    // error status and is refused too.
    if (text.empty() || status != std::errc() || end != last || value < 0) return std::nullopt;
    return value;
}

// Returns false in every case, so that a command can set its message and leave in one return
// statement.
bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// The count includes the command itself: "frames N" is two words.
bool ExpectWords(const std::vector<std::string>& words, std::size_t count, std::string_view form, std::string& error) {
    if (words.size() == count) return true;
    return Fail(error, "expected \"" + std::string(form) + "\"");
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A script saved by a Windows editor starts with a UTF-8 byte-order mark; it is not part of the line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// At most kQuoteLength bytes of text for an error message, cut before a whole UTF-8 character, with
// "…" when something was left out: one pasted megabyte line must not flood the terminal.
constexpr std::size_t kQuoteLength = 200;
std::string ShortForMessage(std::string_view text) {
    if (text.size() <= kQuoteLength) return std::string(text);
    // text[cut] is the first byte left out. While it is a UTF-8 continuation byte (10xxxxxx), the
    // cut would split a character, so it moves back. With a three-byte character at bytes 199 to
    // 201, the cut goes from 200 to 199 and the character is dropped whole.
    std::size_t cut = kQuoteLength;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "…";
}

// The object at path with its component T; null with the reason in error.
template <class T>
T* WidgetAt(const Scene& scene, std::string_view path, std::string_view kind, std::string& error) {
    GameObject* object = ObjectPath::Find(scene, path);
    if (!object) {
        error = "no object at " + Quoted(path);
        return nullptr;
    }
    T* widget = object->template GetComponent<T>();
    if (!widget) {
        error = Quoted(path) + " has no " + std::string(kind);
        return nullptr;
    }
    // Being covered by another target or not interactable is not checked here; the commands for
    // which it matters test that themselves, with their own messages.
    if (!widget->isActiveAndEnabled()) {
        error = "the " + std::string(kind) + " at " + Quoted(path) + " is not active";
        return nullptr;
    }
    return widget;
}

}  // namespace

// The base is read once and the clock is set to that same value, so the clock does not jump when
// the driver takes it over. Frame 0 is the base frame.
HeadlessDriver::HeadlessDriver(Engine& engine, double frameDelta, std::ostream& out, std::ostream& err)
    : _engine(engine), _frameDelta(frameDelta), _out(out), _err(err), _clockBase(Clock::UtcNow()) {
    // From here on the device clock moves only with the driver's frames (and `clock` commands).
    Clock::Set(_clockBase);
}

// The autopilot's switch belongs to the run that turned it on.
HeadlessDriver::~HeadlessDriver() { Autopilot::SetEnabled(false); }

std::string_view HeadlessDriver::Usage() { return kUsage; }

int HeadlessDriver::Run(std::istream& script) {
    std::string line;
    int lineNumber = 0;
    // A quit request is tested before the next line is read, so the lines after the command that
    // led to it are never run, and the script still counts as successful.
    while (!_engine.quitRequested() && std::getline(script, line)) {
        // Blank lines and comments are counted too, so that the number in a message matches the
        // line an editor shows.
        ++lineNumber;
        if (lineNumber == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
        std::string error;
        if (!Execute(line, error)) {
            // The error is shortened as well as the line, because many messages quote a word of
            // the script and that word can be as long as the line.
            _err << "script line " << lineNumber << " (" << ShortForMessage(TrimLeft(TrimRight(line)))
                 << "): " << ShortForMessage(error) << '\n' << std::flush;
            return kScriptFailedStatus;
        }
    }
    return 0;
}

bool HeadlessDriver::Execute(std::string_view line, std::string& error) {
    // Trimming comes first, so an indented # still starts a comment. It also guarantees Dispatch
    // at least one word, since it reads words.front() without a check.
    std::string_view trimmed = TrimLeft(TrimRight(line));
    if (trimmed.empty() || trimmed.front() == '#') return true;
    Words words;
    std::vector<std::size_t> starts;
    if (!SplitWords(trimmed, words, starts, error)) return false;
    // What follows the second word, as written (for the text of `type`).
    std::string_view rest = starts.size() > 2 ? trimmed.substr(starts[2]) : std::string_view{};
    return Dispatch(words, rest, error);
}

// The command's own name stays in words[0], so arguments start at words[1]. SetHold relies on this
// to tell hold from release. Names are matched exactly, including case.
bool HeadlessDriver::Dispatch(const Words& words, std::string_view rest, std::string& error) {
    const std::string& command = words.front();
    if (command == "wait") return Wait(words, error);
    if (command == "frames") return Frames(words, error);
    if (command == "clock") return MoveClock(words, error);
    if (command == "hold" || command == "release") return SetHold(words, error);
    if (command == "touch") return SetTouch(words, error);
    if (command == "key") return PressKey(words, error);
    if (command == "click") return ClickHandler(words, error);
    if (command == "click-path") return ClickPath(words, error);
    if (command == "type") return Type(words, rest, error);
    if (command == "slider") return SetSlider(words, error);
    if (command == "drag") return Drag(words, error);
    if (command == "wheel") return TurnWheel(words, error);
    if (command == "dump") return Dump(words, error);
    if (command == "prefs") return Prefs(words, error);
    if (command == "screenshot") return Screenshot(words, error);
    if (command == "autopilot") return SwitchAutopilot(words, error);
    return Fail(error, "unknown command " + Quoted(command));
}

// Stops early, without an error, once the game asks to quit. A count of 0 runs nothing.
void HeadlessDriver::RunFrames(long long count) {
    for (long long i = 0; i < count && !_engine.quitRequested(); ++i) RunFrame();
}

void HeadlessDriver::RunFrame() {
    // The clock reads the end of the frame while it runs, as Time::unscaledTime() does.
    if (_beforeFrame) _beforeFrame();
    // Counting before SyncClock is what makes the clock read the end of this frame. The autopilot
    // steers after that and before Engine::Frame, so its input applies to the frame about to run.
    ++_framesRun;
    SyncClock();
    Autopilot::SteerBeforeFrame(_engine);
    _engine.Frame(_frameDelta);
}

void HeadlessDriver::SyncClock() {
    // Computed from the frame count every time instead of added up, so rounding to a millisecond
    // never accumulates. At 1/60 s, 100 frames after the base give 1666.67 ms, set as 1667, and
    // 120 frames give exactly 2000.
    const double seconds = static_cast<double>(_framesRun - _clockBaseFrame) * _frameDelta;
    Clock::Set(_clockBase.AddMilliseconds(std::llround(seconds * 1000.0)));
}

void HeadlessDriver::PrintLine(const std::string& json) { _out << json << '\n' << std::flush; }

// Rounds up to whole frames. At 1/60 s, "wait 0.02" is 1.2 frames and runs 2, and "wait 0" runs
// none.
bool HeadlessDriver::Wait(const Words& words, std::string& error) {
    if (!ExpectWords(words, 2, "wait SECONDS", error)) return false;
    auto seconds = ParseNumber(words[1]);
    if (!seconds || *seconds < 0.0 || *seconds > kMaxWaitSeconds) {
        return Fail(error, "wait needs seconds from 0 to 2678400, not " + Quoted(words[1]));
    }
    // Unscaled time: the wait ends after the same frames whatever the time scale. The small
    // allowance keeps "wait 1" at exactly 60 frames of 1/60 s despite rounding.
    RunFrames(static_cast<long long>(std::ceil(*seconds / _frameDelta - 1e-6)));
    return true;
}

bool HeadlessDriver::Frames(const Words& words, std::string& error) {
    if (!ExpectWords(words, 2, "frames N", error)) return false;
    auto count = ParseCount(words[1]);
    if (!count || *count > kMaxFrames) return Fail(error, "frames needs a whole number from 0, not " + Quoted(words[1]));
    RunFrames(*count);
    return true;
}

bool HeadlessDriver::MoveClock(const Words& words, std::string& error) {
    if (!ExpectWords(words, 2, "clock +SECONDS | clock \"dd.MM.yyyy HH:mm:ss\"", error)) return false;
    std::string_view value = words[1];
    if (value.starts_with('+') || value.starts_with('-')) {
        auto seconds = ParseNumber(value.substr(1));
        if (!seconds || *seconds > kMaxClockMoveSeconds) {
            return Fail(error, "clock needs +SECONDS or -SECONDS (at most 1e10), not " + Quoted(value));
        }
        // Only the base moves and _clockBaseFrame stays, so the time already run still counts.
        // After 120 frames of 1/60 s, "clock +5" makes the clock read 7 seconds past the starting
        // base.
        _clockBase = _clockBase.AddMilliseconds(std::llround((value.front() == '-' ? -*seconds : *seconds) * 1000.0));
        SyncClock();
        return true;
    }
    auto date = DateTime::TryParseText(value);
    if (!date) return Fail(error, "clock needs +SECONDS or \"dd.MM.yyyy HH:mm:ss\", not " + Quoted(value));
    // A date replaces both the base and its frame. If the old base frame were kept, SyncClock
    // would add the time already run on top of the date the script asked for.
    _clockBase = date->ToUniversalTime();
    _clockBaseFrame = _framesRun;
    SyncClock();
    return true;
}

bool HeadlessDriver::SetHold(const Words& words, std::string& error) {
    if (words.size() != 2 || words[1] != "space") return Fail(error, "expected \"hold space\" or \"release space\"");
    // Remembered apart from the input state because the autopilot drives the same climb input;
    // SwitchAutopilot puts this value back when it is turned off. No frame runs here, so the game
    // sees the key at the next command that runs one.
    _scriptHoldsSpace = words[0] == "hold";
    _engine.input().SetKeyHeld(KeyCode::Space, _scriptHoldsSpace);
    return true;
}

bool HeadlessDriver::SetTouch(const Words& words, std::string& error) {
    if (words.size() != 2 || (words[1] != "down" && words[1] != "up")) {
        return Fail(error, "expected \"touch down\" or \"touch up\"");
    }
    // Stays in force over the following frames until the script changes it. A drag in between puts
    // it back at its end.
    _engine.input().SetTouching(words[1] == "down");
    return true;
}

// Coordinates are not checked against the screen, so a point outside it is passed on as it is.
std::optional<Vector2> HeadlessDriver::ParsePoint(std::string_view x, std::string_view y) {
    auto px = ParseNumber(x);
    auto py = ParseNumber(y);
    if (!px || !py) return std::nullopt;
    return Vector2{static_cast<float>(*px), static_cast<float>(*py)};
}

// As the window's pointer does: a touch while held, a click where it goes down, a move each frame.
bool HeadlessDriver::Drag(const Words& words, std::string& error) {
    constexpr std::string_view form = "drag X1 Y1 X2 Y2 SECONDS";
    if (!ExpectWords(words, 6, form, error)) return false;
    auto from = ParsePoint(words[1], words[2]);
    auto to = ParsePoint(words[3], words[4]);
    auto seconds = ParseNumber(words[5]);
    if (!from || !to || !seconds || *seconds < 0.0 || *seconds > kMaxDragSeconds) {
        return Fail(error, "expected \"" + std::string(form) + "\" with numbers and 0 to 60 seconds");
    }
    InputState& input = _engine.input();
    // Kept so that a drag between "touch down" and "touch up" leaves the script's touch held.
    const bool touchingBefore = input.touchCount() > 0;
    input.SetTouching(true);
    input.QueueClick(*from);
    RunFrame();
    // The press has its own frame before these steps. At 1/60 s a drag of 0.5 s is 1 + 30 frames,
    // with step 15 halfway between the points. A drag of 0 s still needs one step, since the
    // release is queued in the last one, and so takes two frames.
    const long long steps = std::max(1LL, static_cast<long long>(std::ceil(*seconds / _frameDelta - 1e-6)));
    for (long long step = 1; step <= steps && !_engine.quitRequested(); ++step) {
        const float along = static_cast<float>(step) / static_cast<float>(steps);
        const Vector2 at = *from + (*to - *from) * along;
        input.QueueDrag(at);
        // The release shares the frame of the last move, so the pointer is let go exactly at the
        // end point, where along is 1.
        if (step == steps) {
            input.QueueRelease(at);
            input.SetTouching(touchingBefore);
        }
        RunFrame();
    }
    return true;
}

bool HeadlessDriver::TurnWheel(const Words& words, std::string& error) {
    if (!ExpectWords(words, 4, "wheel X Y NOTCHES", error)) return false;
    auto at = ParsePoint(words[1], words[2]);
    auto notches = ParseNumber(words[3]);
    if (!at || !notches || std::abs(*notches) > kMaxWheelNotches) {
        return Fail(error, "expected \"wheel X Y NOTCHES\" with numbers and at most 1000 notches");
    }
    // Scripts count in notches, and the list's own constant turns them into scroll distance. The
    // sign is passed through, and fractions of a notch are allowed.
    _engine.input().QueueScroll(*at, static_cast<float>(*notches) * ScrollList::kWheelNotch);
    RunFrame();
    return true;
}

bool HeadlessDriver::PressKey(const Words& words, std::string& error) {
    if (words.size() != 2 || words[1] != "escape") return Fail(error, "expected \"key escape\"");
    _engine.input().PressBack();
    RunFrame();
    return true;
}

bool HeadlessDriver::ClickHandler(const Words& words, std::string& error) {
    if (words.size() != 2 && words.size() != 3) return Fail(error, "expected \"click HANDLER [N]\"");
    const std::string& handler = words[1];
    long long wanted = 0;
    if (words.size() == 3) {
        auto index = ParseCount(words[2]);
        if (!index) return Fail(error, "click needs N as a whole number from 0, not " + Quoted(words[2]));
        wanted = *index;
    }
    // bound counts the active buttons with this handler, and pressable holds those of them that
    // are not blocked. N indexes pressable, so covering a button shifts the numbers of the ones
    // after it. The message below uses the difference between the two to say how many were
    // blocked.
    std::vector<Button*> pressable;
    int bound = 0;
    _engine.scene().VisitActiveComponents([&](Component& component) {
        auto* button = dynamic_cast<Button*>(&component);
        if (!button || button->handlerName != handler || !button->isActiveAndEnabled()) return true;
        ++bound;
        if (!button->IsBlocked()) pressable.push_back(button);
        return true;
    });
    // N counts from 0: with three visible buttons of which one is blocked, 0 and 1 are valid and 2
    // fails here.
    if (wanted >= static_cast<long long>(pressable.size())) {
        std::string found = std::to_string(bound) + " visible, " + std::to_string(bound - pressable.size()) + " of them blocked";
        if (pressable.empty()) return Fail(error, "no visible, unblocked button is bound to " + Quoted(handler) + " (" + found + ")");
        return Fail(error, "no button number " + std::to_string(wanted) + " among the " +
                               std::to_string(pressable.size()) + " visible, unblocked buttons bound to " + Quoted(handler));
    }
    Button& button = *pressable[static_cast<std::size_t>(wanted)];
    // Tested after the choice, so a button that is not interactable still takes up a number.
    // Asking for it is an error and does not move on to the next button.
    if (!button.interactable) return Fail(error, "the button bound to " + Quoted(handler) + " is not interactable");
    _engine.input().QueuePress(button);
    RunFrame();
    return true;
}

// Applies the same tests as ClickHandler to a single button, for cases where several share a
// handler and their order is not a good way to pick one.
bool HeadlessDriver::ClickPath(const Words& words, std::string& error) {
    if (!ExpectWords(words, 2, "click-path PATH", error)) return false;
    Button* button = WidgetAt<Button>(_engine.scene(), words[1], "button", error);
    if (!button) return false;
    if (button->IsBlocked()) return Fail(error, "the button at " + Quoted(words[1]) + " is covered by another target");
    if (!button->interactable) return Fail(error, "the button at " + Quoted(words[1]) + " is not interactable");
    _engine.input().QueuePress(*button);
    RunFrame();
    return true;
}

bool HeadlessDriver::Type(const Words& words, std::string_view rest, std::string& error) {
    // words serves to check the form and to find the path. Unquoted text comes from rest, because
    // splitting would lose the runs of blanks inside it.
    if (words.size() < 3) return Fail(error, "expected \"type PATH TEXT\" (\"\" for an empty text)");
    // One quoted word, or the rest of the line as written.
    bool quoted = rest.starts_with('"');
    if (quoted && words.size() != 3) return Fail(error, "type takes one quoted text");
    TextInput* input = WidgetAt<TextInput>(_engine.scene(), words[1], "text input", error);
    if (!input) return false;
    if (!input->interactable) return Fail(error, "the text input at " + Quoted(words[1]) + " is not interactable");
    // A quoted text is taken from words, where its escapes are already resolved. Unquoted text
    // keeps its inner blanks and backslashes, but the whole line has been through SplitWords, so a
    // word in it that opens with a quote must also close it.
    input->SetText(quoted ? words[2] : std::string(rest));
    RunFrame();
    return true;
}

bool HeadlessDriver::SetSlider(const Words& words, std::string& error) {
    if (!ExpectWords(words, 3, "slider PATH VALUE", error)) return false;
    auto value = ParseNumber(words[2]);
    if (!value || *value < 0.0 || *value > 1.0) return Fail(error, "slider needs a value from 0 to 1, not " + Quoted(words[2]));
    Slider* slider = WidgetAt<Slider>(_engine.scene(), words[1], "slider", error);
    if (!slider) return false;
    if (!slider->interactable) return Fail(error, "the slider at " + Quoted(words[1]) + " is not interactable");
    // Sets the value on the widget directly, with no pointer input, so unlike the click commands
    // this does not ask whether something covers the slider.
    slider->SetValue(static_cast<float>(*value));
    RunFrame();
    return true;
}

bool HeadlessDriver::Dump(const Words& words, std::string& error) {
    if (!ExpectWords(words, 1, "dump", error)) return false;
    // Runs no frame, so the line shows the state the last command left. The time passed along is
    // frames times frame delta, which `clock` commands do not change.
    PrintLine(SceneDump::Json(_engine.scene(), elapsedSeconds()));
    return true;
}

bool HeadlessDriver::Prefs(const Words& words, std::string& error) {
    if (!ExpectWords(words, 3, "prefs KEY TYPE", error)) return false;
    // The reader is optional and set from outside. Without one the command fails, which keeps a
    // missing reader apart from an unknown TYPE, reported below.
    if (!_prefsReader) return Fail(error, "prefs is not available in this run");
    std::optional<std::string> line = _prefsReader(words[1], words[2]);
    if (!line) return Fail(error, "prefs TYPE is int, float, string, bool or plainfloat, not " + Quoted(words[2]));
    PrintLine(*line);
    return true;
}

bool HeadlessDriver::Screenshot(const Words& words, std::string& error) {
    if (!ExpectWords(words, 2, "screenshot FILE.png", error)) return false;
    const std::string& file = words[1];
    // The length test refuses a bare ".png", which has the ending but no name.
    if (file.size() <= 4 || !file.ends_with(".png")) return Fail(error, "screenshot needs a file name ending in .png");
    // The renderer is kept between screenshots and made again only when the engine's screen size
    // differs from its own.
    if (!_screenshots || _screenshots->Width() != _engine.screenWidth() || _screenshots->Height() != _engine.screenHeight()) {
        _screenshots = OffscreenRenderer::Create(_engine.screenWidth(), _engine.screenHeight());
        if (!_screenshots) return Fail(error, "the offscreen renderer could not be made");
    }
    // Draws the scene as it stands without running a frame, so a screenshot changes neither the
    // frame count nor the clock.
    _drawer.Draw(_engine.scene(), *_screenshots);
    if (!_screenshots->SavePng(file)) return Fail(error, "could not save " + Quoted(file));
    return true;
}

bool HeadlessDriver::SwitchAutopilot(const Words& words, std::string& error) {
    if (words.size() != 2 || (words[1] != "on" && words[1] != "off")) return Fail(error, "expected \"autopilot on|off\"");
    // Turning off comes before the HasPilot test, so it succeeds even in a game without a pilot.
    // Space then goes back to what the script last asked for, instead of staying as the pilot left
    // it.
    if (words[1] == "off") {
        Autopilot::SetEnabled(false);
        _engine.input().SetKeyHeld(KeyCode::Space, _scriptHoldsSpace);
        return true;
    }
    if (!Autopilot::HasPilot()) return Fail(error, "no autopilot is available in this game");
    Autopilot::SetEnabled(true);
    return true;
}

}  // namespace propwash::platform
