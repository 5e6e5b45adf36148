/*
 * Stores a picture as premultiplied floats and turns shapes into anti-aliased paint. A fill walks
 * the pixels near a shape, turns the distance at each pixel centre into coverage and composites
 * the paint's colour over what is stored. Colours enter and leave with straight alpha: they are
 * multiplied by alpha on the way in and divided by it again when read back or turned into a
 * sprite. Later fills cover earlier ones, so the order of calls is the order of layers.
 */
#include "game/art/Canvas.h"

#include <algorithm>
#include <cmath>

namespace propwash::art {

namespace {

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// Sizes below 1 become 1, so there is at least one pixel. The pixel count reads the clamped
// members, so they must stay declared before _pixels.
Canvas::Canvas(int width, int height)
    : _width(std::max(width, 1)), _height(std::max(height, 1)),
      _pixels(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height)) {}

void Canvas::Fill(const Shape& shape, const Paint& paint, float feather) {
    // Keeps the division by feather finite when 0 or a negative value is passed.
    feather = std::max(feather, 0.01f);
    const Shape::Bounds& b = shape.GetBounds();
    float margin = feather + 1.0f;
    int x0 = std::max(0, static_cast<int>(std::floor(b.minX - margin)));
    int y0 = std::max(0, static_cast<int>(std::floor(b.minY - margin)));
    int x1 = std::min(_width - 1, static_cast<int>(std::ceil(b.maxX + margin)));
    int y1 = std::min(_height - 1, static_cast<int>(std::ceil(b.maxY + margin)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            Vec2 centre{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            float d = shape.Distance(centre);
            // Distance is negative inside the shape, so the ramp is centred on the outline: with
            // feather 2, a distance of -1 gives 1, 0 gives 0.5 and 1 gives 0.
            float coverage = std::clamp(0.5f - d / feather, 0.0f, 1.0f);
            // Wide edges get an S-curve that flattens at both ends (0.25 becomes about 0.16);
            // crisp ones keep the linear ramp.
            if (feather > 1.0f) coverage = coverage * coverage * (3.0f - 2.0f * coverage);
            if (coverage <= 0.0f) continue;
            Blend(x, y, paint(centre), coverage);
        }
    }
}

void Canvas::Fill(const Shape& shape, platform::Color colour, float feather) {
    Fill(shape, [colour](Vec2) { return colour; }, feather);
}

void Canvas::FillAll(const Paint& paint) {
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            platform::Color c = paint({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            float a = std::clamp(c.a, 0.0f, 1.0f);
            _pixels[static_cast<std::size_t>(y) * _width + x] = {c.r * a, c.g * a, c.b * a, a};
        }
    }
}

void Canvas::Blend(int x, int y, platform::Color colour, float coverage) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    float a = std::clamp(colour.a * coverage, 0.0f, 1.0f);
    if (a <= 0.0f) return;
    Pixel& p = _pixels[static_cast<std::size_t>(y) * _width + x];
    float keep = 1.0f - a;
    p.r = colour.r * a + p.r * keep;
    p.g = colour.g * a + p.g * keep;
    p.b = colour.b * a + p.b * keep;
    p.a = a + p.a * keep;
}

platform::Color Canvas::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return platform::Color::Clear();
    const Pixel& p = _pixels[static_cast<std::size_t>(y) * _width + x];
    if (p.a <= 0.0f) return platform::Color::Clear();
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

Canvas Canvas::Cropped(int left, int top, int width, int height) const {
    Canvas part(width, height);
    for (int y = 0; y < part._height; ++y) {
        int from = y + top;
        // left and top may be negative; pixels skipped here and below keep the clear default.
        if (from < 0 || from >= _height) continue;
        for (int x = 0; x < part._width; ++x) {
            if (x + left < 0 || x + left >= _width) continue;
            part._pixels[static_cast<std::size_t>(y) * part._width + x] = _pixels[static_cast<std::size_t>(from) * _width + x + left];
        }
    }
    return part;
}

platform::SpritePtr Canvas::ToSprite(const std::string& name, float pixelsPerUnit) const {
    auto sprite = std::make_shared<platform::Sprite>();
    sprite->name = name;
    sprite->width = _width;
    sprite->height = _height;
    sprite->pixelsPerUnit = pixelsPerUnit;
    sprite->pixels.resize(_pixels.size());
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            platform::Color c = At(x, y);
            // Alpha below about 0.002 rounds to 0, and such a pixel is stored as plain 0 without a
            // leftover colour.
            std::uint8_t alpha = ToByte(c.a);
            sprite->pixels[static_cast<std::size_t>(y) * _width + x] =
                alpha == 0 ? 0u : platform::Sprite::Rgba(ToByte(c.r), ToByte(c.g), ToByte(c.b), alpha);
        }
    }
    return sprite;
}

platform::Color Canvas::Mix(platform::Color a, platform::Color b, float t) {
    // Gradient painters pass positions beyond 0..1 and rely on this clamp to hold the end colour.
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

platform::Color Canvas::Shade(platform::Color c, float factor) {
    return {std::clamp(c.r * factor, 0.0f, 1.0f), std::clamp(c.g * factor, 0.0f, 1.0f),
            std::clamp(c.b * factor, 0.0f, 1.0f), c.a};
}

platform::Color Canvas::WithAlpha(platform::Color c, float alpha) { return {c.r, c.g, c.b, alpha}; }

platform::Color Canvas::Rgb(int r, int g, int b, float alpha) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, alpha};
}

}  // namespace propwash::art
