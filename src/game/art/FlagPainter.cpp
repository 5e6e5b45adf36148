/*
 * Paints a flag in three steps: a rounded outline is built once, the design chosen by the index is
 * filled inside it, and a translucent shading with a dark border goes over the whole. The designs
 * draw from the background up, since each fill hides what lies under it. Their pieces are cut with
 * the outline where they could cross it, which keeps the rounded corners clear. Lengths are mostly
 * fractions of width or height, so one design serves any size.
 */
#include "game/art/FlagPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/art/Insignia.h"

namespace propwash::art {

namespace {

using platform::Color;

Shape Rect(float x0, float y0, float x1, float y1) { return Shape::RoundedBox({x0, y0}, {x1, y1}, 0.0f); }

// A straight band `halfWidth` pixels to each side of the line through a and b, kept in `clip`.
Shape Band(Vec2 a, Vec2 b, float halfWidth, const Shape& clip) {
    // The direction is made unit length so that the cross product below is the distance from the
    // line in pixels. The minimum avoids dividing by zero when a and b coincide.
    Vec2 dir = (b - a) / std::max((b - a).Length(), 1e-3f);
    // A band has no ends, so it borrows the bounds of clip; Canvas::Fill visits only pixels near a
    // shape's bounds.
    Shape band([a, dir, halfWidth](Vec2 p) { return std::fabs(Vec2::Cross(p - a, dir)) - halfWidth; },
               clip.GetBounds());
    return band.Intersect(clip);
}

void Stripes(Canvas& c, const Shape& flag, bool vertical, std::initializer_list<Color> colours) {
    float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    float n = static_cast<float>(colours.size());
    int i = 0;
    for (Color colour : colours) {
        float a = static_cast<float>(i) / n, b = static_cast<float>(i + 1) / n;
        // Neighbours overlap by a pixel on each side so that no soft seam shows between them, and
        // the later colour wins there. With three vertical stripes on a width of 300, the first
        // ends at 101 and the second starts at 99.
        Shape stripe = vertical ? Rect(w * a - 1.0f, -1.0f, w * b + 1.0f, h + 1.0f)
                                : Rect(-1.0f, h * a - 1.0f, w + 1.0f, h * b + 1.0f);
        c.Fill(stripe.Intersect(flag), colour);
        ++i;
    }
}

// Paints blue, then the white diagonals, the red diagonals, the white cross and the red cross. The
// upright cross must come last because it covers the middle, where the four red pieces meet.
void UnionJack(Canvas& c, const Shape& flag) {
    float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    Color blue = Canvas::Rgb(1, 33, 105), red = Canvas::Rgb(200, 16, 46), white = Canvas::Rgb(255, 255, 255);
    c.Fill(flag, blue);
    c.Fill(Band({0, 0}, {w, h}, h * 0.1f, flag).Union(Band({0, h}, {w, 0}, h * 0.1f, flag)), white);
    // The red diagonals sit off-centre, turned clockwise, as on the real flag.
    float off = h * 0.033f;
    Shape upperLeft = Rect(-1, -1, w * 0.5f, h * 0.5f), lowerRight = Rect(w * 0.5f, h * 0.5f, w + 1, h + 1);
    Shape upperRight = Rect(w * 0.5f, -1, w + 1, h * 0.5f), lowerLeft = Rect(-1, h * 0.5f, w * 0.5f, h + 1);
    Vec2 d1{0, off}, d2{0, -off};
    // Each diagonal is painted as two halves shifted in opposite directions, and the quadrant
    // rectangle keeps each half to its own side of the centre.
    c.Fill(Band(Vec2{0, 0} + d1, Vec2{w, h} + d1, h * 0.035f, flag).Intersect(upperLeft), red);
    c.Fill(Band(Vec2{0, 0} + d2, Vec2{w, h} + d2, h * 0.035f, flag).Intersect(lowerRight), red);
    c.Fill(Band(Vec2{0, h} + d2, Vec2{w, 0} + d2, h * 0.035f, flag).Intersect(upperRight), red);
    c.Fill(Band(Vec2{0, h} + d1, Vec2{w, 0} + d1, h * 0.035f, flag).Intersect(lowerLeft), red);
    c.Fill(Rect(-1, h * 0.333f, w + 1, h * 0.667f).Union(Rect(w * 0.5f - h * 0.167f, -1, w * 0.5f + h * 0.167f, h + 1))
               .Intersect(flag), white);
    // The red arms are 0.2 of the height wide over white ones of 0.334, which leaves a white
    // border of 0.067 on each side.
    c.Fill(Rect(-1, h * 0.4f, w + 1, h * 0.6f).Union(Rect(w * 0.5f - h * 0.1f, -1, w * 0.5f + h * 0.1f, h + 1))
               .Intersect(flag), red);
}

void StarsAndStripes(Canvas& c, const Shape& flag) {
    float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    Color red = Canvas::Rgb(178, 34, 52), white = Canvas::Rgb(255, 255, 255), blue = Canvas::Rgb(60, 59, 110);
    for (int i = 0; i < 13; ++i) {
        float y0 = h * static_cast<float>(i) / 13.0f, y1 = h * static_cast<float>(i + 1) / 13.0f;
        // Even rows are red, so the first and the last of the 13 are both red. The half pixel on
        // each side hides the seams.
        c.Fill(Rect(-1, y0 - 0.5f, w + 1, y1 + 0.5f).Intersect(flag), i % 2 == 0 ? red : white);
    }
    // The blue field is 7 stripes high and so ends exactly on a stripe boundary.
    float cw = w * 0.4f, ch = h * 7.0f / 13.0f;
    c.Fill(Rect(-1, -1, cw, ch).Intersect(flag), blue);
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 8; ++col) {
            // Stars sit in the middle of equal cells. With a width of 300 the field is 120 wide,
            // so the columns start at 7.5 and step by 15.
            Vec2 at{cw * (static_cast<float>(col) + 0.5f) / 8.0f, ch * (static_cast<float>(row) + 0.5f) / 6.0f};
            c.Fill(Shape::Star(at, ch * 0.065f, ch * 0.026f), white);
        }
    }
}

void SovietBanner(Canvas& c, const Shape& flag) {
    float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    Color red = Canvas::Rgb(204, 0, 0), gold = Canvas::Rgb(255, 216, 0);
    c.Fill(flag, red);
    c.Fill(Shape::Star({w * 0.2f, h * 0.16f}, h * 0.075f, h * 0.03f).Offset(0.3f), gold);
    // A smaller red star over the gold one leaves only a thin gold rim.
    c.Fill(Shape::Star({w * 0.2f, h * 0.16f}, h * 0.065f, h * 0.026f), red);
    // Hammer and sickle below the star.
    Vec2 centre{w * 0.2f, h * 0.38f};
    float r = h * 0.12f;
    // The crescent is a disc minus a slightly smaller one moved up and to the right. That leaves
    // it about 0.42 r thick at the lower left and open at the upper right, where the cut reaches
    // past the disc.
    Shape blade = Shape::Circle(centre, r).Subtract(Shape::Circle({centre.x + r * 0.18f, centre.y - r * 0.22f}, r * 0.86f))
                      .Intersect(Shape::HalfPlaneBelow(centre.y - r * 1.2f))
                      .Subtract(Shape::Polygon({{centre.x - r * 2, centre.y + r * 0.2f}, {centre.x + r * 0.5f, centre.y + r * 2},
                                                {centre.x - r * 2, centre.y + r * 2}}));
    c.Fill(blade, gold);
    // The handle starts at about 0.78 r from the centre, within the thickness of the blade, so the
    // two join without a gap.
    c.Fill(Shape::Capsule({centre.x - r * 0.55f, centre.y + r * 0.55f}, {centre.x - r * 0.95f, centre.y + r * 0.95f}, r * 0.1f), gold);
    c.Fill(Shape::Capsule({centre.x - r * 0.7f, centre.y + r * 0.75f}, {centre.x + r * 0.5f, centre.y - r * 0.45f}, r * 0.085f), gold);
    c.Fill(Shape::Polygon({{centre.x + r * 0.22f, centre.y - r * 0.78f}, {centre.x + r * 0.5f, centre.y - r * 1.0f},
                           {centre.x + r * 0.9f, centre.y - r * 0.6f}, {centre.x + r * 0.66f, centre.y - r * 0.36f}}), gold);
}

void Ripple(Canvas& c, const Shape& flag) {
    float w = static_cast<float>(c.Width());
    c.Fill(flag, [w](Vec2 p) {
        // About 1.4 waves cross the flag. The y term slants them and is in pixels, so the slant
        // depends on the size of the picture.
        float s = std::sin(p.x / w * 2.0f * std::numbers::pi_v<float> * 1.4f + 0.6f + p.y * 0.01f);
        // Crests add white and troughs add black; s is negative in the second case, so its alpha
        // comes out positive. Both fade to 0 where they meet, so no line shows.
        return s > 0.0f ? Color{1.0f, 1.0f, 1.0f, 0.14f * s} : Color{0.0f, 0.0f, 0.0f, -0.16f * s};
    });
    c.Fill(flag.Outline(std::max(1.0f, w * 0.012f)), Color{0.0f, 0.0f, 0.0f, 0.45f});
}

}  // namespace

Canvas FlagPainter::Paint(int flagIndex, int width) {
    int height = width * 2 / 3;
    Canvas c(width, height);
    float w = static_cast<float>(width), h = static_cast<float>(height);
    // The one-pixel inset leaves room for the soft edge inside the canvas.
    Shape flag = Shape::RoundedBox({1.0f, 1.0f}, {w - 1.0f, h - 1.0f}, h * 0.07f);
    switch (flagIndex) {
    case 0: Stripes(c, flag, false, {Canvas::Rgb(16, 16, 16), Canvas::Rgb(221, 0, 0), Canvas::Rgb(255, 206, 0)}); break;
    case 1: StarsAndStripes(c, flag); break;
    case 2: SovietBanner(c, flag); break;
    case 3: UnionJack(c, flag); break;
    case 4:
        c.Fill(flag, Canvas::Rgb(250, 250, 250));
        c.Fill(Shape::Circle({w * 0.5f, h * 0.5f}, h * 0.3f), Canvas::Rgb(188, 0, 45));
        break;
    case 5: {
        Color blue = Canvas::Rgb(0, 0, 149);
        c.Fill(flag, Canvas::Rgb(254, 0, 0));
        c.Fill(Rect(-1, -1, w * 0.5f, h * 0.5f).Intersect(flag), blue);
        // The sun is not cut to the flag; it fits because its radius of 0.19 h is less than the
        // 0.25 h to the edges of the blue field. It gets the same blue so that its inner ring
        // matches.
        Insignia::WhiteSun(c, {w * 0.25f, h * 0.25f}, h * 0.19f, blue);
        break;
    }
    // Index 6 lands here, and so does any value outside the range, negative ones included.
    default:
        Stripes(c, flag, true, {Canvas::Rgb(0, 146, 70), Canvas::Rgb(244, 245, 240), Canvas::Rgb(206, 43, 55)});
        break;
    }
    Ripple(c, flag);
    return c;
}

}  // namespace propwash::art
