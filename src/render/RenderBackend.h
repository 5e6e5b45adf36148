#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Color.h"
#include "render/Sprite.h"

namespace propwash::platform {

// A rectangle in output pixels, origin at the top-left of the output, y growing downwards.
struct PixelRect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
};

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextStyle {
    float fontPx = 32;          // font size in output pixels
    Color color = Color::Black();
    TextAlign align = TextAlign::Center;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Middle;
    bool richText = false;      // <color=#RRGGBB[AA]>, <b>, <i>, <size=N> tags are applied, not drawn
    bool wrap = true;           // break lines at the box width
    float tagSizeScale = 1.0f;  // output pixels per unit of a <size=N> tag (the drawer's reference scale)
};

// The size a text takes when laid out, in output pixels.
struct TextExtent {
    float width = 0;
    float height = 0;
};

// What the scene drawer draws onto: the null renderer, the offscreen (PNG) renderer and the window.
// The drawer knows nothing of SDL; implementations know nothing of scenes.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    virtual int Width() const = 0;   // output size in pixels
    virtual int Height() const = 0;
    // False for the null renderer: the drawer then skips the frame's drawing work entirely.
    virtual bool DrawsAnything() const { return true; }

    virtual void BeginFrame(Color clear) = 0;
    // rotationDegrees turns the picture counter-clockwise on screen about the centre of dst;
    // flipX mirrors it horizontally first. tint multiplies every pixel (alpha included).
    virtual void DrawSprite(const Sprite& sprite, PixelRect dst, float rotationDegrees, bool flipX, Color tint) = 0;
    virtual void FillRect(PixelRect dst, Color color) = 0;
    virtual void DrawText(std::string_view utf8, PixelRect box, const TextStyle& style) = 0;
    // The size DrawText would give the text in a box maxWidth wide (wrapping as style.wrap says).
    // Renderers that draw nothing answer zero.
    virtual TextExtent MeasureText(std::string_view utf8, float maxWidth, const TextStyle& style) {
        (void)utf8, (void)maxWidth, (void)style;
        return {};
    }
    // Keeps the drawing that follows inside clip (output pixels, a scrolled list's view); nullopt
    // gives back the whole output. A new frame starts unclipped.
    virtual void SetClip(std::optional<PixelRect> clip) = 0;
    virtual void EndFrame() = 0;  // presents (window) or keeps the frame for SavePng (offscreen)

    // Saves the last finished frame; false (with a log line) when it cannot.
    virtual bool SavePng(const std::string& path) = 0;
};

}  // namespace propwash::platform
