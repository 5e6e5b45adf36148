#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Color.h"
#include "game/art/Shape.h"
#include "render/Sprite.h"

namespace propwash::art {

// A picture being painted: premultiplied float colour per pixel, composited "over" shape by shape.
// Coverage comes from each shape's signed distance, so edges are anti-aliased at any size.
class Canvas {
public:
    using Paint = std::function<platform::Color(Vec2)>;

    Canvas(int width, int height);

    int Width() const { return _width; }
    int Height() const { return _height; }

    // Paints `shape` with a colour per pixel centre. `feather` widens the soft edge (1 = crisp).
    void Fill(const Shape& shape, const Paint& paint, float feather = 1.0f);
    void Fill(const Shape& shape, platform::Color colour, float feather = 1.0f);
    // Sets every pixel from a function of its centre, replacing what was there (skies, gradients).
    void FillAll(const Paint& paint);
    // Composites a colour over one pixel with the given coverage 0..1 (column painters use it).
    void Blend(int x, int y, platform::Color colour, float coverage);

    platform::Color At(int x, int y) const;  // straight (non-premultiplied) colour
    // The part from (left, top), `width` x `height` pixels; what lies outside this canvas is clear.
    Canvas Cropped(int left, int top, int width, int height) const;
    platform::SpritePtr ToSprite(const std::string& name, float pixelsPerUnit) const;

    // Straight-alpha helpers for painters.
    static platform::Color Mix(platform::Color a, platform::Color b, float t);
    static platform::Color Shade(platform::Color c, float factor);  // scales r, g, b; keeps alpha
    static platform::Color WithAlpha(platform::Color c, float alpha);
    static platform::Color Rgb(int r, int g, int b, float alpha = 1.0f);

private:
    struct Pixel {
        float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;  // premultiplied
    };

    int _width;
    int _height;
    std::vector<Pixel> _pixels;
};

}  // namespace propwash::art
