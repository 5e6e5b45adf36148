/*
 * Opens SDL windows through WindowRenderer::Create and checks their size, their renderer, a few
 * draw calls and the events PumpEvents hands back. SDL picks its video driver from the environment
 * when video starts, so each test sets the driver before it creates a window. Input is faked by
 * pushing events onto SDL's own queue, which the next PumpEvents turns into WindowEvents. The
 * offscreen tests need no display, while the last two start a virtual X display and are skipped
 * when it isn't running.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/WindowSizePrinter.h"
#include "render/WindowRenderer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/VirtualDisplay.h"

using namespace propwash::platform;

namespace {

// Sets SDL_VIDEODRIVER for one test: "offscreen" gives SDL windows without a display.
class VideoDriverOverride {
public:
    explicit VideoDriverOverride(const char* driver) {
        // Copied into a string before setenv, because the pointer getenv returns may stop being
        // valid once the variable changes.
        if (const char* old = std::getenv("SDL_VIDEODRIVER")) _old = old;
        ::setenv("SDL_VIDEODRIVER", driver, 1);
    }
    // Puts the earlier value back, or removes the variable if there was none. A variable that was
    // set but empty is restored as empty, since _old then holds an empty string rather than
    // nothing.
    ~VideoDriverOverride() {
        if (_old) ::setenv("SDL_VIDEODRIVER", _old->c_str(), 1); else ::unsetenv("SDL_VIDEODRIVER");
    }

private:
    // Has no value when the variable was unset before the test.
    std::optional<std::string> _old;
};

// Fields not filled here stay zero, so the event carries no window id, scan code or modifier.
// SDL_PushEvent copies the event into the queue, which is why a local is enough.
void PushKey(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&event);
}

// SDL_Event is a union, so only the member that belongs to the type is filled, and button is not
// used for a motion. The motion's button mask stays zero: a drag is recognised by the button press
// pushed before it.
void PushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

}  // namespace

TEST(WindowRenderer, FailsCleanlyWithoutADisplay) {
    VideoDriverOverride driver("propwash-no-such-video-driver");
    LogCapture log;
    // A driver name SDL doesn't know makes video fail to start. Create answers with null, and the
    // failure is told in exactly one log line, neither silently nor several times over.
    EXPECT_EQ(WindowRenderer::Create(WindowOptions{}), nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(WindowRenderer, AWindowOpensAtTheSizeAskedClampedToTheScreenElseTheLargest16By9ThatFits) {
    VideoDriverOverride driver("offscreen");
    // The usable area is asked of SDL itself, so the expected sizes follow whatever screen the
    // offscreen driver reports. Video is shut down again afterwards, which leaves Create to start
    // it on its own.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const WindowSize area{usable.w, usable.h};
    struct Case {
        std::optional<WindowSize> asked;
        WindowSize opens;
    };
    // On a usable area of 1024x768, for example, the cases open at 1024x576, 1024x768, 1024x384,
    // 1024x768 and 512x384. The third asks for 1025x384 and loses one point of width only, as each
    // side is clamped on its own.
    const std::vector<Case> cases = {
        {std::nullopt, WindowSize::LargestWideFit(area)},
        {WindowSize{usable.w * 4, usable.h * 4}, area},
        {WindowSize{usable.w + 1, usable.h / 2}, {usable.w, usable.h / 2}},
        {WindowSize{usable.w, usable.h}, area},
        {WindowSize{usable.w / 2, usable.h / 2}, {usable.w / 2, usable.h / 2}},
    };
    for (const Case& c : cases) {
        WindowOptions options;
        options.size = c.asked;
        options.renderer = RendererChoice::Software;
        auto window = WindowRenderer::Create(options);
        const std::string asked = c.asked ? c.asked->ToText() : "none";
        ASSERT_NE(window, nullptr) << asked;
        EXPECT_EQ((WindowSize{window->Width(), window->Height()}), c.opens) << asked;
        // The windowed size is the clamped one, not the one asked for: a request of four times the
        // screen is remembered as the screen's size.
        EXPECT_EQ(window->WindowedSize(), c.opens) << asked;
        EXPECT_FALSE(window->Fullscreen()) << asked;
    }
}

TEST(WindowRenderer, SoftwareWindowDrawsAndReportsWindowEvents) {
    VideoDriverOverride driver("offscreen");
    WindowOptions options;
    options.size = WindowSize{320, 200};
    options.renderer = RendererChoice::Software;
    auto window = WindowRenderer::Create(options);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->RendererName(), "software");
    EXPECT_EQ(window->Width(), 320);
    EXPECT_EQ(window->Height(), 200);

    // One pixel is enough to take the sprite through scaling, rotation and flipping. The frame
    // isn't read back, so the draw calls only show that they run between BeginFrame and EndFrame.
    auto sprite = std::make_shared<Sprite>();
    sprite->width = 1;
    sprite->height = 1;
    sprite->pixels = {0xff0000ff};
    window->BeginFrame(Color::Black());
    window->DrawSprite(*sprite, {10, 10, 50, 50}, 15, true, Color::White());
    window->DrawText("Окно", {0, 0, 320, 200}, TextStyle{24, Color::White()});
    window->EndFrame();
    EXPECT_GT(window->MeasureText("Окно", 320, TextStyle{24, Color::White()}).width, 0);
    LogCapture log;
    // The directory doesn't exist, so the file can't be written, and the failure comes back as
    // false.
    EXPECT_FALSE(window->SavePng("/nonexistent/x.png"));

    WindowEvents events;
    window->PumpEvents(events);  // whatever the window itself queued at creation
    PushKey(SDL_KEYDOWN, SDLK_SPACE);
    PushKey(SDL_KEYDOWN, SDLK_SPACE, true);  // auto-repeat: not a new press
    PushKey(SDL_KEYUP, SDLK_SPACE);
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    PushKey(SDL_KEYDOWN, SDLK_a);  // not a game key
    PushKey(SDL_KEYDOWN, SDLK_F11);
    PushMouse(SDL_MOUSEMOTION, 5, 5);  // not held: ignored
    PushMouse(SDL_MOUSEBUTTONDOWN, 100, 50);
    PushMouse(SDL_MOUSEMOTION, 110, 60);
    PushMouse(SDL_MOUSEBUTTONUP, 120, 70);
    PushMouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The event's text is a fixed array, so snprintf is bounded by its size. The five Cyrillic
    // letters take ten bytes in UTF-8 and fit with their terminator.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "пилот");
    SDL_PushEvent(&text);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    window->PumpEvents(events);
    // Six key events went in and four come out: the auto-repeat and the A key are dropped. The
    // size is asserted rather than expected because the indexes below would otherwise run past the
    // end.
    ASSERT_EQ(events.keys.size(), 4u);
    EXPECT_EQ(events.keys[0].key, WindowKey::Space);
    EXPECT_TRUE(events.keys[0].down);
    EXPECT_EQ(events.keys[1].key, WindowKey::Space);
    EXPECT_FALSE(events.keys[1].down);
    EXPECT_EQ(events.keys[2].key, WindowKey::Escape);
    EXPECT_EQ(events.keys[3].key, WindowKey::Fullscreen);
    // Of five mouse events three remain. The motion before the press and the right button's press
    // are left out, so a move counts only between a left press and its release.
    ASSERT_EQ(events.mouse.size(), 3u);
    EXPECT_EQ(events.mouse[0].action, MouseAction::Down);
    EXPECT_EQ(events.mouse[0].x, 100);
    EXPECT_EQ(events.mouse[0].y, 50);
    EXPECT_EQ(events.mouse[1].action, MouseAction::Move);
    EXPECT_EQ(events.mouse[2].action, MouseAction::Up);
    EXPECT_EQ(events.mouse[2].x, 120);
    EXPECT_EQ(events.typedText, "пилот");
    EXPECT_TRUE(events.quit);

    window->PumpEvents(events);  // cleared on every pump
    EXPECT_FALSE(events.quit);
    EXPECT_TRUE(events.keys.empty());
}

TEST(WindowRenderer, ReportsTheWheelOverItsPointAndTheWindowLeavingThePlayer) {
    VideoDriverOverride driver("offscreen");
    WindowOptions options;
    options.size = WindowSize{320, 200};
    options.renderer = RendererChoice::Software;
    auto window = WindowRenderer::Create(options);
    ASSERT_NE(window, nullptr);
    WindowEvents events;
    window->PumpEvents(events);  // whatever the window itself queued at creation

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // Only preciseY is set and the whole-number y stays 0, so the notches must come from the
    // precise value, sign reversed: 1.5 becomes -1.5. The number is exact in binary, which lets
    // the checks compare floats with ==.
    wheel.wheel.preciseY = 1.5f;  // away from the player
    wheel.wheel.mouseX = 40;
    wheel.wheel.mouseY = 30;
    SDL_PushEvent(&wheel);
    // The queue already holds its own copy of the first event, so changing the direction affects
    // only the second push. preciseY is still 1.5, and the flipped direction turns the result from
    // -1.5 to 1.5.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&wheel);
    SDL_Event left{};
    left.type = SDL_WINDOWEVENT;
    left.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&left);
    window->PumpEvents(events);
    ASSERT_EQ(events.wheel.size(), 2u);
    EXPECT_EQ(events.wheel[0].notches, -1.5f) << "away from the player shows earlier rows";
    EXPECT_EQ(events.wheel[1].notches, 1.5f) << "a flipped wheel the other way";
    EXPECT_EQ(events.wheel[0].x, 40);
    EXPECT_EQ(events.wheel[0].y, 30);
    EXPECT_TRUE(events.focusLost);
    EXPECT_FALSE(events.hidden);

    // The same event is reused with another window code. focusLost has to be false again after
    // this pump, since the flags tell only what arrived since the pump before.
    left.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&left);
    window->PumpEvents(events);
    EXPECT_TRUE(events.hidden);
    EXPECT_FALSE(events.focusLost);
}

// Under Xvfb SDL's accelerated renderer is OpenGL on Mesa's llvmpipe, which calls itself accelerated.
TEST(WindowRenderer, AVirtualDisplaysSoftwareOpenGlIsSetAsideUnlessTheGpuIsAskedFor) {
    // Locals are destroyed in reverse order, so the display declared first outlives the driver
    // override and the windows.
    propwash::testing::VirtualDisplay display(1280, 720);
    if (!display.Running()) GTEST_SKIP() << "Xvfb is not installed";
    VideoDriverOverride driver("x11");
    struct Case {
        RendererChoice choice;
        std::string drawsWith;
        bool tellsWhy;
    };
    // Auto gives up OpenGL here and names llvmpipe in the log as the reason. An explicit choice is
    // followed without that message, even when Gpu ends up drawing on the processor.
    const std::vector<Case> cases = {
        {RendererChoice::Auto, "software", true},
        {RendererChoice::Software, "software", false},
        {RendererChoice::Gpu, "opengl", false},
    };
    for (const Case& c : cases) {
        WindowOptions options;
        options.size = WindowSize{320, 200};
        options.renderer = c.choice;
        // A capture for each case keeps the message of the Auto pass from being counted in the two
        // that follow.
        LogCapture log;
        auto window = WindowRenderer::Create(options);
        ASSERT_NE(window, nullptr) << RendererSelection::Name(c.choice) << ": "
                                   << (log.Lines().empty() ? std::string() : log.Lines().back());
        EXPECT_EQ(window->RendererName(), c.drawsWith) << RendererSelection::Name(c.choice);
        EXPECT_EQ(log.AnyContains("llvmpipe"), c.tellsWhy) << RendererSelection::Name(c.choice);
        window->BeginFrame(Color::Black());
        window->FillRect({10, 10, 50, 50}, Color::White());
        window->EndFrame();
        EXPECT_EQ(window->Width(), 320);
    }
}

// Fullscreen fills the screen at the desktop's resolution; the window's own size is kept for when it
// leaves fullscreen, and for the next start.
TEST(WindowRenderer, FullscreenFillsTheScreenAndLeavingItRestoresTheWindowedSize) {
    propwash::testing::VirtualDisplay display(1280, 800);
    if (!display.Running()) GTEST_SKIP() << "Xvfb is not installed";
    // On X11 a fullscreen request is carried out by the window manager, so a bare Xvfb is not
    // enough. A missing Xvfb skips the test, but a missing window manager fails it.
    ASSERT_TRUE(display.StartWindowManager()) << "openbox is not installed (scripts/install-deps)";
    VideoDriverOverride driver("x11");
    WindowOptions options;
    options.size = WindowSize{640, 400};
    options.renderer = RendererChoice::Software;
    auto window = WindowRenderer::Create(options);
    ASSERT_NE(window, nullptr);
    WindowEvents events;
    // The window manager answers in its own time: frames run until the window has that size (10 s at most).
    auto settleAt = [&](WindowSize size) {
        // The loop has to pump, because the new size reaches the window through its events.
        for (int i = 0; i < 1000 && (WindowSize{window->Width(), window->Height()}) != size; ++i) {
            window->PumpEvents(events);
            window->BeginFrame(Color::Black());
            window->EndFrame();
            SDL_Delay(10);
        }
        // Returns the size reached instead of a yes or no, so a timeout shows up in the caller's
        // check as the actual size.
        return WindowSize{window->Width(), window->Height()};
    };
    // The window settles at its own size first, so a late resize from its opening can't be
    // mistaken for the effect of going fullscreen.
    EXPECT_EQ(settleAt({640, 400}), (WindowSize{640, 400}));
    EXPECT_FALSE(window->Fullscreen());

    window->SetFullscreen(true);
    EXPECT_EQ(settleAt({1280, 800}), (WindowSize{1280, 800}));
    EXPECT_TRUE(window->Fullscreen());
    EXPECT_EQ(window->WindowedSize(), (WindowSize{640, 400})) << "fullscreen is not the window's own size";

    window->SetFullscreen(false);
    EXPECT_EQ(settleAt({640, 400}), (WindowSize{640, 400}));
    EXPECT_FALSE(window->Fullscreen());
    EXPECT_EQ(window->WindowedSize(), (WindowSize{640, 400}));
}
