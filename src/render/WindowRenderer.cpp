#include "render/WindowRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "shared/Log.h"
#include "render/SdlCanvas.h"
#include "render/SoftwareCanvas.h"

namespace propwash::platform {

namespace {

// Both formats hold red in bits 16 to 23 and blue in the lowest byte, differing just in whether
// the top byte is alpha or unused.
bool IsXrgbSurface(const SDL_Surface* surface) {
    return surface && (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                       surface->format->format == SDL_PIXELFORMAT_ARGB8888);
}

// Red in the low byte: a browser page's canvas takes its pixels in this order.
bool IsXbgrSurface(const SDL_Surface* surface) {
    return surface && (surface->format->format == SDL_PIXELFORMAT_BGR888 ||
                       surface->format->format == SDL_PIXELFORMAT_ABGR8888);
}

// A null surface counts as unsuitable, so callers can pass the result of SDL_GetWindowSurface
// unchecked.
bool CanvasCanDrawInto(const SDL_Surface* surface) { return IsXrgbSurface(surface) || IsXbgrSurface(surface); }

// Copies 0xXXRRGGBB pixels into a surface of 0xXXBBGGRR ones.
void CopySwappingRedAndBlue(const std::vector<std::uint32_t>& from, SDL_Surface& to) {
    for (int y = 0; y < to.h; ++y) {
        // The source rows are packed at to.w pixels, while the surface's pitch is in bytes and may
        // include padding, so each row start is computed separately.
        const std::uint32_t* source = from.data() + static_cast<std::size_t>(y) * to.w;
        auto* target = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(to.pixels) + y * to.pitch);
        for (int x = 0; x < to.w; ++x) {
            const std::uint32_t pixel = source[x];
            // Green stays in place, red and blue trade places and the top byte is made opaque:
            // 0x00112233 becomes 0xFF332211.
            target[x] = 0xFF000000u | ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
        }
    }
}

// The first display's area outside panels and docks; empty when SDL cannot tell.
std::optional<WindowSize> UsableArea() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return std::nullopt;
    return WindowSize{usable.w, usable.h};
}

// The size asked for, kept on the screen; without one, the largest 16:9 size the screen takes.
WindowSize StartSize(const WindowOptions& options) {
    const std::optional<WindowSize> area = UsableArea();
    if (!area) return options.size.value_or(WindowSize{1280, 720});
    if (!options.size) return WindowSize::LargestWideFit(*area);
    return options.size->ClampedTo(*area);
}

// A window manager tells the frame it puts around a window soon after the window shows, or never
// (none runs): a first start's window is fitted again, frame and all, within this many pumps.
constexpr int kPumpsToWaitForTheFrame = 120;

// The GL_RENDERER string of an OpenGL (or GLES) SDL renderer, whose context SDL leaves current; empty
// for other kinds of renderer. Read through SDL so that the game links no GL library itself.
std::string GlRendererString(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
    // The prefix also matches SDL's "opengles" and "opengles2" renderers. A current context is
    // needed because glGetString answers for that context.
    if (!std::string_view(info.name).starts_with("opengl") || !SDL_GL_GetCurrentContext()) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// SDL's accelerated renderer for the window, or null when the window should draw with the
// software canvas.
SDL_Renderer* CreateGpuRenderer(SDL_Window* window, RendererChoice choice) {
    if (choice == RendererChoice::Software) return nullptr;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        Log::Warning(std::string("no GPU renderer, drawing in software: ") + SDL_GetError());
        return nullptr;
    }
    const std::string glRenderer = GlRendererString(renderer);
    if (RendererSelection::KeepsGpuRenderer(choice, glRenderer)) return renderer;
    Log::Info("OpenGL here is " + glRenderer +
              ", a software rasteriser: drawing with the game's own canvas (--renderer gpu keeps OpenGL)");
    // The renderer has to go before the window surface is used, as SDL does not allow both on one
    // window.
    SDL_DestroyRenderer(renderer);
    return nullptr;
}

// On X11 the window surface is shared memory shown by the X server. Left to itself SDL would
// show it through an OpenGL texture instead, which on a software rasteriser costs as much again.
void PreferPlainWindowSurface() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

}  // namespace

std::unique_ptr<WindowRenderer> WindowRenderer::Create(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("cannot start SDL video: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    const WindowSize size = StartSize(options);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          size.width, size.height, flags);
    if (!window) {
        Log::Error(std::string("cannot open the game window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Renderer* renderer = CreateGpuRenderer(window, options.renderer);
    if (!renderer) PreferPlainWindowSurface();
    if (!renderer && !CanvasCanDrawInto(SDL_GetWindowSurface(window))) {
        // An unusual window format: let SDL's own software renderer convert for us.
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) {
            Log::Error(std::string("cannot draw into the game window: ") + SDL_GetError());
            SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
    }
    SDL_SetWindowMinimumSize(window, std::min(WindowSize::kMinWidth, size.width),
                             std::min(WindowSize::kMinHeight, size.height));
    SDL_StartTextInput();
    auto created = std::unique_ptr<WindowRenderer>(new WindowRenderer(window, renderer, options.fonts, size));
    if (!options.size && !options.fullscreen) created->_framePumpsLeft = kPumpsToWaitForTheFrame;
    return created;
}

WindowRenderer::WindowRenderer(SDL_Window* window, SDL_Renderer* renderer, FontFiles fonts, WindowSize windowedSize)
    : _window(window), _renderer(renderer), _windowedSize(windowedSize) {
    if (renderer) {
        auto canvas = std::make_unique<SdlCanvas>(renderer, std::move(fonts));
        _sdlCanvas = canvas.get();
        _canvas = std::move(canvas);
    } else {
        auto canvas = std::make_unique<SoftwareCanvas>(std::move(fonts));
        _softwareCanvas = canvas.get();
        _canvas = std::move(canvas);
    }
    RefreshOutputSize();
}

WindowRenderer::~WindowRenderer() {
    // Covers destruction between BeginFrame and EndFrame, when the surface may still be locked.
    if (_surfaceLocked) SDL_UnlockSurface(SDL_GetWindowSurface(_window));
    // The canvas was built on the renderer, so it is destroyed first, then the renderer, then the
    // window both belong to.
    _canvas.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string WindowRenderer::RendererName() const {
    if (!_renderer) return "software";
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(_renderer, &info) != 0 || !info.name) return {};
    return info.name;
}

void WindowRenderer::SetFullscreen(bool fullscreen) {
    if (fullscreen == Fullscreen()) return;
    if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("cannot change to or from fullscreen: ") + SDL_GetError());
        return;
    }
    RefreshOutputSize();
}

bool WindowRenderer::Fullscreen() const { return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0; }

// Out of fullscreen the window's size is the player's own choice, kept for the next start.
void WindowRenderer::NoteWindowedSize() {
    if (Fullscreen()) return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(_window, &width, &height);
    if (width > 0 && height > 0) _windowedSize = {width, height};
}

// The largest 16:9 size was taken for the window's inside; with a title bar and borders it would
// stick out of the usable area, so it is taken again for what the frame leaves.
void WindowRenderer::FitFrameOnScreen() {
    if (_framePumpsLeft <= 0) return;
    --_framePumpsLeft;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (Fullscreen()) {
        _framePumpsLeft = 0;
        return;
    }
    if (SDL_GetWindowBordersSize(_window, &top, &left, &bottom, &right) != 0 || top + left + bottom + right <= 0) return;
    _framePumpsLeft = 0;
    const std::optional<WindowSize> area = UsableArea();
    if (!area) return;
    const WindowSize fitted = WindowSize::LargestWideFit({area->width - left - right, area->height - top - bottom});
    if (fitted == _windowedSize || fitted.width > _windowedSize.width) return;
    SDL_SetWindowSize(_window, fitted.width, fitted.height);
    SDL_SetWindowPosition(_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    _windowedSize = fitted;
}

void WindowRenderer::SetFontFiles(FontFiles fonts) { _canvas->SetFontFiles(std::move(fonts)); }

// Keeps the last known size when the query fails or reports zero, so the stored size is never
// replaced by an empty one.
void WindowRenderer::RefreshOutputSize() {
    int width = 0;
    int height = 0;
    if (_renderer) {
        if (SDL_GetRendererOutputSize(_renderer, &width, &height) != 0) return;
    } else {
        SDL_Surface* surface = SDL_GetWindowSurface(_window);  // made again by SDL after a resize
        if (!surface) return;
        width = surface->w;
        height = surface->h;
    }
    if (width <= 0 || height <= 0) return;
    _outputWidth = width;
    _outputHeight = height;
    // The software canvas needs no such call, because it receives its size with the target in each
    // BeginFrame.
    if (_sdlCanvas) _sdlCanvas->SetOutputSize(width, height);
}

// Points the software canvas at this frame's pixels and returns false if the surface is missing,
// has another format or cannot be locked. The surface is fetched anew each time, since a resize
// replaces it.
bool WindowRenderer::AttachWindowSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(_window);
    if (!CanvasCanDrawInto(surface)) return false;
    if (SDL_MUSTLOCK(surface)) {
        if (SDL_LockSurface(surface) != 0) return false;
        // Remembered so that EndFrame, or the destructor, unlocks just what was locked.
        _surfaceLocked = true;
    }
    if (IsXrgbSurface(surface)) {
        // An empty _swappedFrame tells EndFrame that the canvas drew straight into the surface and
        // nothing needs copying.
        _swappedFrame.clear();
        // The buffer's last value is the row step in pixels, so the pitch in bytes is divided by
        // the 4 bytes of a pixel: 2560 becomes 640.
        _softwareCanvas->SetTarget(
            PixelBuffer{static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4});
    } else {
        // The canvas draws in its own order; EndFrame copies the frame over.
        _swappedFrame.resize(static_cast<std::size_t>(surface->w) * surface->h);
        // This buffer has no padding, so its row step equals its width, which is the layout
        // CopySwappingRedAndBlue reads.
        _softwareCanvas->SetTarget(PixelBuffer{_swappedFrame.data(), surface->w, surface->h, surface->w});
    }
    _outputWidth = surface->w;
    _outputHeight = surface->h;
    return true;
}

void WindowRenderer::BeginFrame(Color clear) {
    if (_softwareCanvas) {
        _frameReady = AttachWindowSurface();
        if (!_frameReady) _softwareCanvas->SetTarget(PixelBuffer{});  // draws nothing this frame
    } else {
        // Queried every frame so that a changed output size reaches the canvas before anything is
        // drawn.
        RefreshOutputSize();
    }
    // Comes after the target or size is set, so the clear applies to the new frame.
    _canvas->Clear(clear);
}

void WindowRenderer::DrawSprite(const Sprite& sprite, PixelRect dst, float rotationDegrees, bool flipX, Color tint) {
    _canvas->DrawSprite(sprite, dst, rotationDegrees, flipX, tint);
}

void WindowRenderer::FillRect(PixelRect dst, Color color) { _canvas->FillRect(dst, color); }

void WindowRenderer::DrawText(std::string_view utf8, PixelRect box, const TextStyle& style) {
    _canvas->DrawText(utf8, box, style);
}

TextExtent WindowRenderer::MeasureText(std::string_view utf8, float maxWidth, const TextStyle& style) {
    return _canvas->MeasureText(utf8, maxWidth, style);
}

void WindowRenderer::SetClip(std::optional<PixelRect> clip) { _canvas->SetClip(clip); }

// Finishes the canvas first, then shows the frame. On the software path the order is copy, unlock,
// detach, update: the copy writes to the surface's pixels, so it has to come before the unlock.
void WindowRenderer::EndFrame() {
    _canvas->EndFrame();
    if (_renderer) {
        SDL_RenderPresent(_renderer);
        return;
    }
    // The _frameReady test matters because the buffer can still hold an earlier frame when
    // attaching failed this time.
    if (_frameReady && !_swappedFrame.empty()) CopySwappingRedAndBlue(_swappedFrame, *SDL_GetWindowSurface(_window));
    if (_surfaceLocked) {
        SDL_UnlockSurface(SDL_GetWindowSurface(_window));
        _surfaceLocked = false;
    }
    // The surface is not touched between frames: it may be made again when the window is resized.
    _softwareCanvas->SetTarget(PixelBuffer{});
    // Skipped when no surface could be attached, so the window keeps what it showed before.
    if (_frameReady) SDL_UpdateWindowSurface(_window);
    _frameReady = false;
}

bool WindowRenderer::SavePng(const std::string& path) {
    Log::Warning("cannot save '" + path + "': the window presents its frames and keeps none");
    return false;
}

float WindowRenderer::PixelsPerPoint() const { return OutputPerWindowPoint().second; }

// With high-DPI windows the renderer's output has more pixels than the window has points.
std::pair<float, float> WindowRenderer::OutputPerWindowPoint() const {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(_window, &windowWidth, &windowHeight);
    float scaleX = windowWidth > 0 ? static_cast<float>(_outputWidth) / windowWidth : 1.0f;
    float scaleY = windowHeight > 0 ? static_cast<float>(_outputHeight) / windowHeight : 1.0f;
    return {scaleX, scaleY};
}

// In window points until the pump ends (ToOutputPixels): a resize later in the same pump must not
// leave earlier points in the old output size while the game reads them in the new one.
void WindowRenderer::AddMouse(WindowEvents& events, MouseAction action, int windowX, int windowY) const {
    events.mouse.push_back(WindowMouseEvent{action, static_cast<float>(windowX), static_cast<float>(windowY)});
}

void WindowRenderer::AddWheel(WindowEvents& events, const SDL_MouseWheelEvent& wheel) const {
    // SDL counts a turn away from the player as positive.
    float notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? wheel.preciseY : -wheel.preciseY;
    events.wheel.push_back(
        WindowWheelEvent{static_cast<float>(wheel.mouseX), static_cast<float>(wheel.mouseY), notches});
}

void WindowRenderer::ToOutputPixels(WindowEvents& events) const {
    const auto [scaleX, scaleY] = OutputPerWindowPoint();
    for (WindowMouseEvent& mouse : events.mouse) {
        mouse.x *= scaleX;
        mouse.y *= scaleY;
    }
    for (WindowWheelEvent& wheel : events.wheel) {
        wheel.x *= scaleX;
        wheel.y *= scaleY;
    }
}

void WindowRenderer::PumpEvents(WindowEvents& events) {
    events.Clear();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT: events.quit = true; break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    RefreshOutputSize();
                    NoteWindowedSize();
                    events.resized = true;
                }
                if (event.window.event == SDL_WINDOWEVENT_HIDDEN || event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    events.hidden = true;
                }
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) events.focusLost = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (event.key.repeat) break;
                bool down = event.type == SDL_KEYDOWN;
                switch (event.key.keysym.sym) {
                    case SDLK_SPACE: events.keys.push_back({WindowKey::Space, down}); break;
                    case SDLK_ESCAPE:
                    case SDLK_AC_BACK: events.keys.push_back({WindowKey::Escape, down}); break;
                    case SDLK_BACKSPACE: events.keys.push_back({WindowKey::Backspace, down}); break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER: events.keys.push_back({WindowKey::Return, down}); break;
                    case SDLK_F11: events.keys.push_back({WindowKey::Fullscreen, down}); break;
                    default: break;
                }
                break;
            }
            case SDL_TEXTINPUT: events.typedText += event.text.text; break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button != SDL_BUTTON_LEFT) break;
                _mouseHeld = true;
                AddMouse(events, MouseAction::Down, event.button.x, event.button.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button != SDL_BUTTON_LEFT) break;
                _mouseHeld = false;
                AddMouse(events, MouseAction::Up, event.button.x, event.button.y);
                break;
            case SDL_MOUSEMOTION:
                if (_mouseHeld) AddMouse(events, MouseAction::Move, event.motion.x, event.motion.y);
                break;
            case SDL_MOUSEWHEEL:
                if (event.wheel.preciseY != 0.0f) AddWheel(events, event.wheel);
                break;
            default: break;
        }
    }
    ToOutputPixels(events);
    FitFrameOnScreen();
}

}  // namespace propwash::platform
