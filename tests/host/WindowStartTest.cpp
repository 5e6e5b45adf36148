/*
 * Starts the built game in a real window on a virtual X display and checks the window from
 * outside, along with the state file the game leaves. VirtualDisplay has to run before XClient
 * connects and before WindowedGame spawns the game. The tests poll the window through XClient
 * until it has the wanted size or the time is up, then stop the game and read the file. Stopping
 * comes before reading, because the expected text is that of a game that has quit. A display that
 * cannot run skips a window test, while a missing window manager fails it.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/WindowStateFile.h"
#include "render/WindowSize.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WindowSizePrinter.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

// The test's own environment, which WindowedGame copies for the game except for the three
// variables it sets itself.
extern char** environ;

namespace propwash::platform {
namespace {

using propwash::testing::TemporaryDirectory;
using propwash::testing::VirtualDisplay;

// An upper limit for the polling loops, which end as soon as the window is as wanted.
constexpr auto kWindowTimeout = std::chrono::seconds(30);

// A file that cannot be opened reads as empty text, so a missing state file shows up as a failed
// comparison and not as an exception.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A client of the virtual display that looks at the game's window from outside, as a window
// manager or the player would.
class XClient {
public:
    // A null name makes Xlib take the display from DISPLAY. The result is null when there is no
    // connection, and the other methods use it unchecked, so Connected must be asked first.
    XClient() : _display(XOpenDisplay(nullptr)) {}
    ~XClient() {
        if (_display) XCloseDisplay(_display);
    }
    // A copy would close the same connection a second time.
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool Connected() const { return _display != nullptr; }

    // The mapped window titled "Propwash" (inside the window manager's frame), if there is one.
    std::optional<Window> GameWindow() { return FindGameWindow(DefaultRootWindow(_display)); }

    // The inside of the window, without its border or the window manager's frame.
    WindowSize Size(Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(_display, window, &attributes);
        return {attributes.width, attributes.height};
    }

    // The window with the frame the window manager drew around it; empty while it has none yet.
    std::optional<WindowSize> FramedSize(Window window) {
        // A window manager that draws frames puts the window inside a window of its own, so the
        // direct parent is measured as the frame.
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(_display, window, &root, &parent, &children, &count)) return std::nullopt;
        // The child list is not needed here, but Xlib allocated it and the caller has to free it.
        if (children) XFree(children);
        // Still a direct child of the root: no frame has been put around it yet.
        if (parent == root) return std::nullopt;
        XWindowAttributes attributes{};
        XGetWindowAttributes(_display, parent, &attributes);
        // X leaves the border out of width and height, so it is added for both sides: 1278 wide
        // with a border of 1 makes 1280.
        return WindowSize{attributes.width + 2 * attributes.border_width,
                          attributes.height + 2 * attributes.border_width};
    }

    void Resize(Window window, WindowSize size) {
        XResizeWindow(_display, window, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
        // Sends the buffered request and waits until the server has handled it. The window manager
        // may apply the size later still, so callers go on to WaitForWindow.
        XSync(_display, False);
    }

    // F11 pressed and let go in that window, as the keyboard would send it.
    void PressF11(Window window) {
        XKeyEvent key{};
        key.display = _display;
        key.window = window;
        key.root = DefaultRootWindow(_display);
        key.time = CurrentTime;
        key.same_screen = True;
        // Events carry the keyboard's code, not the symbol, so F11 is looked up in this display's
        // own key map.
        key.keycode = XKeysymToKeycode(_display, XK_F11);
        for (int type : {KeyPress, KeyRelease}) {
            key.type = type;
            XEvent event{};
            // XEvent is a union, so copying the key event in sets the type as well.
            event.xkey = key;
            // Goes straight to the given window, so it does not depend on which window has the
            // keyboard focus.
            XSendEvent(_display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        }
        XSync(_display, False);
    }

    // The whole screen as a PNG, for a person to look at.
    void SaveScreen(const std::filesystem::path& file) {
        const Window root = DefaultRootWindow(_display);
        const WindowSize size = Size(root);
        XImage* image = XGetImage(_display, root, 0, 0, size.width, size.height, AllPlanes, ZPixmap);
        if (!image) return;
        // The surface borrows the image's pixels without copying them, so it has to be freed
        // before XDestroyImage releases them.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image->data, size.width, size.height, 32,
                                                                  image->bytes_per_line, SDL_PIXELFORMAT_RGB888);
        if (surface) {
            IMG_SavePNG(surface, file.c_str());
            SDL_FreeSurface(surface);
        }
        XDestroyImage(image);
    }

private:
    // Searches depth first below the given window. The recursion is needed because a framed window
    // is no longer a direct child of the root.
    std::optional<Window> FindGameWindow(Window under) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(_display, under, &root, &parent, &children, &count)) return std::nullopt;
        std::optional<Window> found;
        for (unsigned int i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes{};
            // Viewable means that the window and its ancestors are mapped, so a window made but
            // not yet shown is passed over and the caller polls again.
            if (XFetchName(_display, children[i], &name) && name && std::string(name) == "Propwash" &&
                XGetWindowAttributes(_display, children[i], &attributes) && attributes.map_state == IsViewable) {
                found = children[i];
            }
            // XFetchName allocates the title, also for windows that turn out not to match.
            if (name) XFree(name);
            if (!found) found = FindGameWindow(children[i]);
        }
        if (children) XFree(children);
        return found;
    }

    // Owned, and null when the connection failed.
    Display* _display;
};

// The built game in a window on the virtual display, until Stop.
class WindowedGame {
public:
    // Builds the arguments and environment, then spawns the game. A failed spawn does not throw:
    // it leaves _pid at -1, and Stop then returns -1, which fails the caller's check for status 0.
    WindowedGame(const std::vector<std::string>& options, const std::filesystem::path& scratch) : _scratch(scratch) {
        std::vector<std::string> arguments = {propwash::testing::GameBinary().string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::vector<char*> argv;
        // These pointers reach into the strings of arguments, which must not be changed or moved
        // until the spawn is done. The list ends in a null, as the call requires.
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The window's own drawing on the CPU, no sound device.
        std::vector<std::string> environment = {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                                "PROPWASH_RENDERER=software"};
        // Inherited values of the three variables are left out, so the game does not see two
        // entries for one name. The rest is passed on, DISPLAY included.
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text = *entry;
            if (!text.starts_with("SDL_VIDEODRIVER=") && !text.starts_with("SDL_AUDIODRIVER=") &&
                !text.starts_with("PROPWASH_RENDERER=")) {
                environment.emplace_back(text);
            }
        }
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        // Truncated at each start, so Err shows the messages of the latest game in this scratch
        // directory.
        posix_spawn_file_actions_addopen(&files, 2, ErrFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&_pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    // Ends and reaps the game also when a failed assertion leaves the test early.
    ~WindowedGame() { Stop(); }

    // Closes the game as a desktop does on logout (SIGTERM: SDL turns it into a quit); its exit status.
    int Stop() {
        // Already stopped or never started: gives the remembered status, so the destructor may
        // follow an explicit Stop.
        if (_pid <= 0) return _status;
        kill(_pid, SIGTERM);
        int raw = 0;
        waitpid(_pid, &raw, 0);
        _pid = -1;
        // A game ended by a signal, SIGTERM itself included, counts as -1, so 0 proves an orderly
        // quit.
        _status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return _status;
    }

    std::string Err() const { return ReadFile(ErrFile()); }

private:
    std::filesystem::path ErrFile() const { return _scratch / "window-err.txt"; }

    std::filesystem::path _scratch;
    pid_t _pid = -1;
    int _status = -1;
};

// Waits for the game's window to show with that size (or for the time to run out); its last size.
std::optional<WindowSize> WaitForWindow(XClient& x, WindowSize expected) {
    // Sizes other than the expected one are passing states and polling goes on. The last one is
    // returned for the failure message; empty means no window was seen.
    const auto deadline = std::chrono::steady_clock::now() + kWindowTimeout;
    std::optional<WindowSize> seen;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::optional<Window> window = x.GameWindow()) {
            seen = x.Size(*window);
            if (*seen == expected) return seen;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return seen;
}

std::string Describe(const std::optional<WindowSize>& size) { return size ? size->ToText() : "no window"; }

TEST(WindowStart, ABadWindowOptionEndsTheStartWithStatusTwoAndAClearMessage) {
    TemporaryDirectory scratch;
    const std::string data = (scratch.Path() / "data").string();
    // The messages are searched for inside the error output, so a case may give just the beginning
    // of its text.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--window", "10x"}, "propwash: --window needs WIDTHxHEIGHT in screen points, such as 1280x720"},
        {{"--window", "1280x720x2"}, "propwash: --window needs WIDTHxHEIGHT"},
        {{"--window"}, "propwash: --window needs a value"},
        {{"--headless", "--fullscreen"}, "propwash: --fullscreen is for the window"},
    };
    for (const auto& [arguments, message] : cases) {
        std::vector<std::string> line = arguments;
        // Comes after the case's options, so the bare --window is followed by --data, which must
        // not be taken for its value.
        line.insert(line.end(), {"--data", data});
        const propwash::testing::GameRun run = propwash::testing::RunGame(line, "", scratch.Path());
        EXPECT_EQ(run.status, 2) << arguments.back() << ": " << run.err;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        // The directory is shared by the cases, and none of them may create it.
        EXPECT_FALSE(std::filesystem::exists(data)) << "nothing started";
    }
}

// One player's starts on one screen of 1280×800 (not 16:9, so the first start's shape shows).
TEST(WindowStart, TheWindowOpensAtTheLargest16By9ThenAsItWasLeftClampedToTheScreen) {
    // Declared before the client and the games, so it is destroyed after them.
    VirtualDisplay display(1280, 800);
    if (!display.Running()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(display.StartWindowManager()) << "openbox is not installed (scripts/install-deps)";
    XClient x;
    ASSERT_TRUE(x.Connected());
    TemporaryDirectory scratch;
    const std::filesystem::path data = scratch.Path() / "data";
    const std::filesystem::path stateFile = data / std::string(WindowStateFile::kFileName);
    const WindowSize screen{1280, 800};

    struct Start {
        std::string why;
        std::optional<std::string> fileBefore;  // written before the start; empty: as the last start left it
        std::vector<std::string> options;
        WindowSize opens;
        std::optional<WindowSize> resizeTo;  // what the player drags the window to
        std::string fileAfter;
        bool pressF11 = false;  // then: it fills the screen
    };
    // The order matters: the starts share one data directory, and a row without a file continues
    // from the row before. The first leaves 900x600, the second opens at it, and --fullscreen
    // keeps that size in the file beside "fullscreen yes". The oversized 4000x600 is cut in width
    // alone, and 1280x600 is what gets saved.
    const std::vector<Start> starts = {
        // The largest 16:9 within what openbox's frame (a pixel each side, a title bar) leaves.
        {"a first start", std::nullopt, {}, {1264, 711}, WindowSize{900, 600}, "size 900x600\nfullscreen no\n"},
        {"the size it was left at", std::nullopt, {}, {900, 600}, std::nullopt, "size 900x600\nfullscreen no\n"},
        {"--fullscreen fills the screen",
         std::nullopt,
         {"--fullscreen"},
         screen,
         std::nullopt,
         "size 900x600\nfullscreen yes\n"},
        {"fullscreen as it was left", std::nullopt, {}, screen, std::nullopt, "size 900x600\nfullscreen yes\n"},
        {"--window wins over the saved state",
         std::nullopt,
         {"--window", "1000x700"},
         {1000, 700},
         std::nullopt,
         "size 1000x700\nfullscreen no\n"},
        {"F11 goes fullscreen", std::nullopt, {}, {1000, 700}, std::nullopt, "size 1000x700\nfullscreen yes\n", true},
        {"F11 leaves fullscreen", std::nullopt, {}, screen, std::nullopt, "size 1000x700\nfullscreen no\n", true},
        {"a saved size larger than the screen",
         "size 4000x600\nfullscreen no\n",
         {},
         {1280, 600},
         std::nullopt,
         "size 1280x600\nfullscreen no\n"},
        {"a file the game did not write",
         "width=2000\n",
         {},
         {1264, 711},
         std::nullopt,
         "size 1264x711\nfullscreen no\n"},
    };
    for (const Start& start : starts) {
        if (start.fileBefore) {
            std::filesystem::create_directories(data);
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before the game starts.
            std::ofstream(stateFile) << *start.fileBefore;
        }
        std::vector<std::string> options = {"--data", data.string()};
        options.insert(options.end(), start.options.begin(), start.options.end());
        WindowedGame game(options, scratch.Path());
        const std::optional<WindowSize> opened = WaitForWindow(x, start.opens);
        EXPECT_EQ(opened, start.opens) << start.why << ": " << Describe(opened) << "\n" << game.Err();
        // Pictures are taken when the variable names a directory, and then of the first row alone,
        // found by its address in the vector.
        if (const char* keep = std::getenv("PROPWASH_SCREENSHOT_DIR"); keep && &start == &starts.front()) {
            std::this_thread::sleep_for(std::chrono::seconds(1));  // the login screen drawn
            x.SaveScreen(std::filesystem::path(keep) / "window-first-start-1280x800.png");
        }
        if (start.resizeTo) {
            if (std::optional<Window> window = x.GameWindow()) x.Resize(*window, *start.resizeTo);
            const std::optional<WindowSize> resized = WaitForWindow(x, *start.resizeTo);
            EXPECT_EQ(resized, start.resizeTo) << start.why << ": " << Describe(resized);
            // The X server knows the new size before the game does; stopping at once could save
            // the old one.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a few of the game's frames
        }
        if (start.pressF11) {
            if (std::optional<Window> window = x.GameWindow()) x.PressF11(*window);
            // F11 switches to the other state: from the full screen back to the 1000x700 that the
            // --window row left, otherwise to the full screen.
            const WindowSize then = start.opens == screen ? WindowSize{1000, 700} : screen;
            const std::optional<WindowSize> toggled = WaitForWindow(x, then);
            EXPECT_EQ(toggled, then) << start.why << ": " << Describe(toggled);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        // Stop returns once the process has ended, so the file read next is final.
        EXPECT_EQ(game.Stop(), 0) << start.why << ": " << game.Err();
        EXPECT_EQ(ReadFile(stateFile), start.fileAfter) << start.why;
    }
}

// On a 16:9 screen the largest 16:9 inside would push the title bar off it: the frame fits as well.
TEST(WindowStart, AFirstStartsWindowFitsTheScreenFrameAndAll) {
    VirtualDisplay display(1280, 720);
    if (!display.Running()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(display.StartWindowManager()) << "openbox is not installed (scripts/install-deps)";
    XClient x;
    ASSERT_TRUE(x.Connected());
    TemporaryDirectory scratch;
    WindowedGame game({"--data", (scratch.Path() / "data").string()}, scratch.Path());
    std::optional<WindowSize> inside;
    std::optional<WindowSize> framed;
    // WaitForWindow does not serve here, as the right size depends on the frame the window manager
    // draws.
    const auto deadline = std::chrono::steady_clock::now() + kWindowTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::optional<Window> window = x.GameWindow()) {
            inside = x.Size(*window);
            framed = x.FramedSize(*window);
            // openbox may first squeeze the window onto the screen itself; the game's own fit is 16:9.
            if (framed && framed->width <= 1280 && framed->height <= 720 && inside->width * 9 == inside->height * 16) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // framed is set after inside in the same pass, so once it has a value inside has one too.
    ASSERT_TRUE(framed.has_value()) << game.Err();
    EXPECT_LE(framed->height, 720) << Describe(framed);
    EXPECT_LE(framed->width, 1280) << Describe(framed);
    EXPECT_GT(framed->height, inside->height) << "openbox draws a title bar";
    // Multiplying across compares the shape without rounding: 1264×9 and 711×16 are both 11376.
    EXPECT_EQ(inside->width * 9, inside->height * 16) << Describe(inside);
    // Framed less inside is what the frame takes up. With 2 across and 20 down, the room would be
    // 1278x700.
    EXPECT_EQ(inside, WindowSize::LargestWideFit(
                          {1280 - (framed->width - inside->width), 720 - (framed->height - inside->height)}))
        << "as large as the frame lets it be: " << Describe(inside) << " in " << Describe(framed);
    EXPECT_EQ(game.Stop(), 0) << game.Err();
    EXPECT_EQ(ReadFile(scratch.Path() / "data" / "window"), "size " + inside->ToText() + "\nfullscreen no\n");
}

}  // namespace
}  // namespace propwash::platform
