#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "render/FontFiles.h"
#include "render/FrameCanvas.h"
#include "render/RenderBackend.h"
#include "render/RendererSelection.h"
#include "render/WindowEvents.h"
#include "render/WindowSize.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_MouseWheelEvent;

namespace propwash::platform {

class SoftwareCanvas;
class SdlCanvas;

struct WindowOptions {
    std::string title = "Propwash";
    // The size out of fullscreen, in screen points, clamped to the screen's usable area; empty: the
    // largest 16:9 size that fits that area.
    std::optional<WindowSize> size;
    bool fullscreen = false;  // at the desktop's own resolution; the window keeps its size for later
    RendererChoice renderer = RendererChoice::Auto;  // software: draw on the CPU into the window's surface
    FontFiles fonts = FontFiles::Default();
};

// A resizable SDL window that presents each frame. With a GPU it draws through an accelerated SDL
// renderer; without one, when that renderer's OpenGL is a software rasteriser, or when asked, it
// draws with the software canvas into the window's surface, the same pixels as the offscreen renderer. Vsync is off: the game loop paces itself to
// its target frame rate. It holds SDL's video subsystem for as long as it lives.
class WindowRenderer : public RenderBackend {
public:
    // nullptr (with a log line) when there is no display or the window cannot be made.
    static std::unique_ptr<WindowRenderer> Create(const WindowOptions& options);
    ~WindowRenderer() override;
    WindowRenderer(const WindowRenderer&) = delete;
    WindowRenderer& operator=(const WindowRenderer&) = delete;

    int Width() const override { return _outputWidth; }
    int Height() const override { return _outputHeight; }
    // Output pixels per window point (a CSS pixel in the page): above 1 on a high-density screen.
    float PixelsPerPoint() const;

    void BeginFrame(Color clear) override;
    void DrawSprite(const Sprite& sprite, PixelRect dst, float rotationDegrees, bool flipX, Color tint) override;
    void FillRect(PixelRect dst, Color color) override;
    void DrawText(std::string_view utf8, PixelRect box, const TextStyle& style) override;
    TextExtent MeasureText(std::string_view utf8, float maxWidth, const TextStyle& style) override;
    void SetClip(std::optional<PixelRect> clip) override;
    void EndFrame() override;
    // A window's frames are presented, not kept: always false with a log line (screenshots come
    // from the offscreen renderer).
    bool SavePng(const std::string& path) override;

    // Reads every pending SDL event into events (cleared first). Call once per frame on the main thread.
    void PumpEvents(WindowEvents& events);
    void SetFontFiles(FontFiles fonts);
    // "software" for the window-surface canvas, else the SDL renderer's name ("opengl", ...).
    std::string RendererName() const;

    void SetFullscreen(bool fullscreen);
    bool Fullscreen() const;
    // The size the window has out of fullscreen (and comes back to when it leaves it).
    WindowSize WindowedSize() const { return _windowedSize; }

private:
    WindowRenderer(SDL_Window* window, SDL_Renderer* renderer, FontFiles fonts, WindowSize windowedSize);
    void RefreshOutputSize();
    void NoteWindowedSize();
    void FitFrameOnScreen();
    bool AttachWindowSurface();
    std::pair<float, float> OutputPerWindowPoint() const;
    void AddMouse(WindowEvents& events, MouseAction action, int windowX, int windowY) const;
    void AddWheel(WindowEvents& events, const SDL_MouseWheelEvent& wheel) const;
    void ToOutputPixels(WindowEvents& events) const;

    SDL_Window* _window;
    SDL_Renderer* _renderer;                 // null when drawing into the window surface
    std::unique_ptr<FrameCanvas> _canvas;    // destroyed before the renderer it draws with
    SoftwareCanvas* _softwareCanvas = nullptr;
    SdlCanvas* _sdlCanvas = nullptr;
    bool _surfaceLocked = false;
    bool _frameReady = false;                // the window surface was attached for this frame
    std::vector<std::uint32_t> _swappedFrame;  // the canvas's frame for a surface with red and blue swapped
    int _outputWidth = 0;
    int _outputHeight = 0;
    bool _mouseHeld = false;
    WindowSize _windowedSize;
    int _framePumpsLeft = 0;  // a first start's window still to be fitted, frame and all, once its frame is known
};

}  // namespace propwash::platform
