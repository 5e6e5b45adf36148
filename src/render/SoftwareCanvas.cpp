/*
 * Draws sprites, filled rectangles and text on the CPU into a 32-bit pixel buffer that the caller
 * owns. SetTarget keeps that buffer in _whole, and SetClip derives _target from it: a view of the
 * same memory that starts at the clip's corner. The draw calls move their rect by that corner and
 * then bound their loops by _target's size alone. A sprite's picture comes from _sprites at its
 * drawn size, then goes through CopyUpright, or through SampleTurned when it is rotated. A target
 * has to be set before drawing, and EndFrame belongs after each frame so that the sprite cache can
 * age.
 */
#include "render/SoftwareCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/ColorBytes.h"
#include "render/PixelSpans.h"

namespace propwash::platform {
namespace {

bool IsUsable(PixelRect rect) {
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.w) && std::isfinite(rect.h) &&
           rect.w > 0 && rect.h > 0;
}

PixelMath::Tint MakeTint(Color color) {
    std::uint32_t a = ColorChannelToByte(color.a);
    return PixelMath::Tint{PixelMath::Mul255(ColorChannelToByte(color.r), a),
                           PixelMath::Mul255(ColorChannelToByte(color.g), a),
                           PixelMath::Mul255(ColorChannelToByte(color.b), a), a};
}

// Packed as 0xAARRGGBB with alpha on top, unlike Sprite::pixels, which keeps alpha in the lowest
// byte.
std::uint32_t PremultipliedColor(Color color) {
    PixelMath::Tint tint = MakeTint(color);
    return (tint.a << 24) | (tint.r << 16) | (tint.g << 8) | tint.b;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(float value) { return static_cast<int>(std::lround(value)); }

// The indices i in [0, count) for which low <= start + step * i <= high, widened by one on each
// side (the caller's own bounds checks are exact).
void NarrowRange(float start, float step, float low, float high, int& from, int& to) {
    // With no step the value is the same at every index, so the range either stays whole or
    // becomes empty.
    if (step == 0.0f) {
        if (start < low || start > high) to = from;
        return;
    }
    float a = (low - start) / step;
    float b = (high - start) / step;
    // A negative step reverses the bounds. For start 10, step -2, low -0.5 and high 20.5, a is
    // 5.25 and b is -5.25; after the swap, from stays 0 and to becomes at most 8.
    if (a > b) std::swap(a, b);
    // Clamped before the conversion: a nearly level step gives bounds far beyond int.
    float limit = static_cast<float>(to) + 2.0f;
    // The limits lie just outside the range, so a miss still empties it: with to at 100, a low
    // bound far beyond it is cut to 102 and from becomes 101.
    a = std::clamp(a, -2.0f, limit);
    b = std::clamp(b, -2.0f, limit);
    from = std::max(from, static_cast<int>(std::floor(a)) - 1);
    to = std::min(to, static_cast<int>(std::ceil(b)) + 2);
}

}  // namespace

SoftwareCanvas::SoftwareCanvas(FontFiles fonts) : _text(std::move(fonts)) {}

void SoftwareCanvas::SetFontFiles(FontFiles fonts) { _text.SetFontFiles(std::move(fonts)); }

// Also drops the clip, because _target would otherwise still point into the previous buffer.
void SoftwareCanvas::SetTarget(const PixelBuffer& target) {
    _whole = target;
    SetClip(std::nullopt);
}

// Every draw goes into the clip's part of the target with its rect shifted by the clip's corner, so
// the loops' own bounds checks keep it inside. Whole pixels only: the shift leaves each edge's
// rounding as it was.
void SoftwareCanvas::SetClip(std::optional<PixelRect> clip) {
    // Starts again from the whole target, so clips replace each other and do not nest.
    _clipLeft = 0;
    _clipTop = 0;
    _target = _whole;
    if (!clip || !_whole.IsValid()) return;
    if (!IsUsable(*clip)) {
        // A clip without area leaves an empty buffer here; keeping _whole would lift the clip
        // instead.
        _target = PixelBuffer{};
        return;
    }
    // Edges are rounded as in FillRect, so a clip and a rectangle with equal coordinates cover the
    // same pixels: x 10.4 and w 5.2 give columns 10 to 15.
    const int left = std::max(Round(clip->x), 0), right = std::min(Round(clip->x + clip->w), _whole.width);
    const int top = std::max(Round(clip->y), 0), bottom = std::min(Round(clip->y + clip->h), _whole.height);
    if (left >= right || top >= bottom) {
        _target = PixelBuffer{};
        return;
    }
    _clipLeft = left;
    _clipTop = top;
    // The pitch stays that of the whole target, since the view's rows are still a full target row
    // apart.
    _target = PixelBuffer{_whole.Row(top) + left, right - left, bottom - top, _whole.pitch};
}

PixelRect SoftwareCanvas::Shifted(PixelRect rect) const {
    return {rect.x - static_cast<float>(_clipLeft), rect.y - static_cast<float>(_clipTop), rect.w, rect.h};
}

void SoftwareCanvas::Clear(Color color) {
    // The clip stays off afterwards; a caller that still wants it has to set it again.
    SetClip(std::nullopt);
    if (!_target.IsValid()) return;
    // The colour's alpha is ignored: the cleared target is opaque.
    std::uint32_t pixel = 0xFF000000u | (std::uint32_t(ColorChannelToByte(color.r)) << 16) |
                          (std::uint32_t(ColorChannelToByte(color.g)) << 8) | ColorChannelToByte(color.b);
    std::fill_n(_target.Row(0), _target.width, pixel);
    for (int y = 1; y < _target.height; ++y) std::copy_n(_target.Row(0), _target.width, _target.Row(y));
}

void SoftwareCanvas::DrawSprite(const Sprite& sprite, PixelRect dst, float rotationDegrees, bool flipX, Color tint) {
    if (!_target.IsValid() || !IsUsable(dst) || !std::isfinite(rotationDegrees)) return;
    dst = Shifted(dst);
    PixelMath::Tint multiplier = MakeTint(tint);
    if (multiplier.a == 0) return;
    float turn = std::fmod(rotationDegrees, 360.0f);
    if (turn == 0.0f) {
        // Edges are rounded, not the size, so that pictures laid side by side meet without a gap.
        int left = Round(dst.x), top = Round(dst.y);
        // The size depends on the position: a width of 10.3 gives 10 pixels at x 10.0 but 11 at x
        // 10.4, so a moving sprite can ask the cache for neighbouring sizes.
        int width = Round(dst.x + dst.w) - left, height = Round(dst.y + dst.h) - top;
        // Tested before the cache is asked, so a sprite out of view costs no resampling.
        if (width <= 0 || height <= 0 || left >= _target.width || top >= _target.height || left + width <= 0 ||
            top + height <= 0) {
            return;
        }
        if (const PremultipliedImage* image = _sprites.Get(sprite, width, height)) {
            CopyUpright(*image, left, top, flipX, multiplier);
        }
        return;
    }
    float reach = std::hypot(dst.w, dst.h) * 0.5f + 1.0f;  // any turn stays within this circle
    float centreX = dst.x + dst.w * 0.5f, centreY = dst.y + dst.h * 0.5f;
    if (centreX + reach < 0 || centreY + reach < 0 || centreX - reach > _target.width ||
        centreY - reach > _target.height) {
        return;
    }
    // The size comes from dst.w and dst.h alone, so a spinning or moving sprite keeps using one
    // cached image. Get needs at least 1 each way, hence the max.
    if (const PremultipliedImage* image = _sprites.Get(sprite, std::max(1, Round(dst.w)), std::max(1, Round(dst.h)))) {
        SampleTurned(*image, dst, turn * std::numbers::pi_v<float> / 180.0f, flipX, multiplier);
    }
}

// The image already has its drawn size, so one picture pixel lands on one target pixel and only
// the overlap with the target is visited.
void SoftwareCanvas::CopyUpright(const PremultipliedImage& image, int left, int top, bool flipX,
                                 const PixelMath::Tint& tint) {
    int x0 = std::max(left, 0), x1 = std::min(left + image.width, _target.width);
    int y0 = std::max(top, 0), y1 = std::min(top + image.height, _target.height);
    if (x0 >= x1 || y0 >= y1) return;
    bool plain = tint.IsIdentity();
    int count = x1 - x0;
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* row = image.pixels.data() + std::size_t(y - top) * image.width;
        const std::uint32_t* source = row + (x0 - left);
        if (flipX) {
            // Mirrored: output column x shows picture column (width - 1 - (x - left)).
            _mirrored.resize(static_cast<std::size_t>(count));
            // With width 8 and left -2, the first visible column is x 0, which shows picture
            // column 5; the copy then walks down to column 0.
            const std::uint32_t* last = row + (image.width - 1 - (x0 - left));
            for (int i = 0; i < count; ++i) _mirrored[i] = *(last - i);
            source = _mirrored.data();
        }
        std::uint32_t* out = _target.Row(y) + x0;
        if (plain) {
            PixelSpans::Blend(out, source, count);
        } else {
            PixelSpans::BlendTinted(out, source, count, tint);
        }
    }
}

void SoftwareCanvas::SampleTurned(const PremultipliedImage& image, PixelRect dst, float radians, bool flipX,
                                  const PixelMath::Tint& tint) {
    // Each output pixel's centre is turned back into the picture and sampled bilinearly; outside
    // the picture counts as transparent, which smooths the turned edges.
    float cosine = std::cos(radians), sine = std::sin(radians);
    float centreX = dst.x + dst.w * 0.5f, centreY = dst.y + dst.h * 0.5f;
    // Close to 1 but rarely exact, as the image has whole pixels and dst does not: a width of 10.4
    // uses a 10-pixel image.
    float scaleX = image.width / dst.w, scaleY = image.height / dst.h;
    // Half the size of the upright box around the turned picture: 100 x 20 turned by 90 degrees
    // gives 10 across and 50 down.
    float extentX = std::abs(cosine) * dst.w * 0.5f + std::abs(sine) * dst.h * 0.5f;
    float extentY = std::abs(sine) * dst.w * 0.5f + std::abs(cosine) * dst.h * 0.5f;
    int x0 = std::max(0, static_cast<int>(std::floor(centreX - extentX)) - 1);
    int x1 = std::min(_target.width, static_cast<int>(std::ceil(centreX + extentX)) + 1);
    int y0 = std::max(0, static_cast<int>(std::floor(centreY - extentY)) - 1);
    int y1 = std::min(_target.height, static_cast<int>(std::ceil(centreY + extentY)) + 1);
    if (x0 >= x1 || y0 >= y1) return;

    // How far u and v move for one output pixel to the right. Mirroring reverses u only.
    float stepU = cosine * scaleX * (flipX ? -1.0f : 1.0f);
    float stepV = sine * scaleY;
    // Bilinear sampling still touches the border texels up to half a texel outside the picture, so
    // the accepted range is that much wider on both sides.
    const float maxU = image.width + 0.5f, maxV = image.height + 0.5f;
    // Steps are fixed point with 16 fraction bits; u and v are filled in for each row below.
    PixelSpans::SampledRow row{image.pixels.data(), image.width, image.height, 0, 0,
                               static_cast<std::int32_t>(std::lround(stepU * 65536.0f)),
                               static_cast<std::int32_t>(std::lround(stepV * 65536.0f))};
    for (int y = y0; y < y1; ++y) {
        float dy = y + 0.5f - centreY;
        float dx = x0 + 0.5f - centreX;
        // This is the inverse turn, from output to picture. At 90 degrees a pixel 10 below the
        // centre reads the picture 10 left of its centre, so positive angles turn counterclockwise
        // on screen.
        float u = (cosine * dx - sine * dy) * scaleX + image.width * 0.5f;
        float v = (sine * dx + cosine * dy) * scaleY + image.height * 0.5f;
        // Mirrored in picture space after the turn is undone, so flipping does not change the
        // direction of rotation.
        if (flipX) u = image.width - u;
        int from = 0, to = x1 - x0;
        NarrowRange(u, stepU, -0.5f, maxU, from, to);
        NarrowRange(v, stepV, -0.5f, maxV, from, to);
        from = std::max(from, 0);
        to = std::min(to, x1 - x0);
        if (from >= to) continue;
        // The half-texel shift puts texel centres on whole numbers.
        row.u = static_cast<std::int32_t>(std::lround((u + stepU * from - 0.5f) * 65536.0f));
        row.v = static_cast<std::int32_t>(std::lround((v + stepV * from - 0.5f) * 65536.0f));
        PixelSpans::BlendSampled(_target.Row(y) + x0 + from, to - from, row, tint);
    }
}

void SoftwareCanvas::FillRect(PixelRect dst, Color color) {
    if (!_target.IsValid() || !IsUsable(dst)) return;
    dst = Shifted(dst);
    std::uint32_t source = PremultipliedColor(color);
    if ((source >> 24) == 0) return;
    int x0 = std::max(Round(dst.x), 0), x1 = std::min(Round(dst.x + dst.w), _target.width);
    int y0 = std::max(Round(dst.y), 0), y1 = std::min(Round(dst.y + dst.h), _target.height);
    // Needed because the fill and blend calls take a column range that must not be reversed; an
    // empty row range simply ends the loop.
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* out = _target.Row(y);
        // An opaque colour replaces what is below it, so nothing has to be read back and blended.
        if ((source >> 24) == 255) {
            std::fill(out + x0, out + x1, source);
        } else {
            PixelSpans::BlendColor(out + x0, x1 - x0, source);
        }
    }
}

void SoftwareCanvas::DrawText(std::string_view utf8, PixelRect box, const TextStyle& style) {
    // Only finite values are required, not a positive size, so a box of zero width or height still
    // serves as an anchor for the text.
    if (!_target.IsValid() || !std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.w) ||
        !std::isfinite(box.h)) {
        return;
    }
    _text.Draw(_target, utf8, Shifted(box), style);
}

TextExtent SoftwareCanvas::MeasureText(std::string_view utf8, float maxWidth, const TextStyle& style) {
    return _text.Measure(utf8, maxWidth, style);
}

// Only sprite images age by frames; the text caches are bounded by their own limits.
void SoftwareCanvas::EndFrame() { _sprites.EndFrame(); }

}  // namespace propwash::platform
