#pragma once

#include <cstdint>

namespace propwash::platform {

// Integer pixel arithmetic of the software canvas. Colours are 0xAARRGGBB, premultiplied; two
// channels are worked on at once in the 0x00FF00FF lanes of a 32-bit word.
namespace PixelMath {

// a * b / 255, rounded, for a and b in 0..255.
inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = a * b + 128;
    return (product + (product >> 8)) >> 8;
}

// Both 0x00FF00FF lanes of value times factor / 255 (factor 0..255), rounded.
inline std::uint32_t ScaleLanes(std::uint32_t lanes, std::uint32_t factor) {
    std::uint32_t product = lanes * factor + 0x00800080u;
    return ((product + ((product >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// The premultiplied colour src over the opaque pixel dst.
inline std::uint32_t BlendOver(std::uint32_t dst, std::uint32_t src) {
    std::uint32_t alpha = src >> 24;
    if (alpha == 255) return src;
    if (alpha == 0) return dst;
    std::uint32_t keep = 255 - alpha;
    std::uint32_t rb = ScaleLanes(dst & 0x00FF00FFu, keep);
    std::uint32_t g = ScaleLanes((dst >> 8) & 0x000000FFu, keep) << 8;
    return 0xFF000000u | ((src & 0x00FFFFFFu) + rb + g);
}

// Every channel of a premultiplied colour times factor / 255.
inline std::uint32_t Fade(std::uint32_t color, std::uint32_t factor) {
    return ScaleLanes(color & 0x00FF00FFu, factor) | (ScaleLanes((color >> 8) & 0x00FF00FFu, factor) << 8);
}

// Straight 0xRRGGBBAA to premultiplied 0xAARRGGBB.
inline std::uint32_t Premultiply(std::uint32_t rgba) {
    std::uint32_t a = rgba & 0xFFu;
    std::uint32_t r = Mul255(rgba >> 24, a);
    std::uint32_t g = Mul255((rgba >> 16) & 0xFFu, a);
    std::uint32_t b = Mul255((rgba >> 8) & 0xFFu, a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Per-channel multipliers 0..255 for a tint whose colour is already multiplied by its alpha.
struct Tint {
    std::uint32_t r = 255, g = 255, b = 255, a = 255;
    bool IsIdentity() const { return (r & g & b & a) == 255; }
};

inline std::uint32_t ApplyTint(std::uint32_t color, const Tint& tint) {
    std::uint32_t a = Mul255(color >> 24, tint.a);
    std::uint32_t r = Mul255((color >> 16) & 0xFFu, tint.r);
    std::uint32_t g = Mul255((color >> 8) & 0xFFu, tint.g);
    std::uint32_t b = Mul255(color & 0xFFu, tint.b);
    // A premultiplied channel never exceeds alpha; rounding could push it one over.
    r = r < a ? r : a;
    g = g < a ? g : a;
    b = b < a ? b : a;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// (1 - t) * from + t * to for premultiplied colours, t in 0..256.
inline std::uint32_t Lerp(std::uint32_t from, std::uint32_t to, std::uint32_t t) {
    std::uint32_t s = 256 - t;
    std::uint32_t rb = (((from & 0x00FF00FFu) * s + (to & 0x00FF00FFu) * t) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((((from >> 8) & 0x00FF00FFu) * s + ((to >> 8) & 0x00FF00FFu) * t)) & 0xFF00FF00u;
    return rb | ag;
}

}  // namespace PixelMath

}  // namespace propwash::platform
