/*
 * Paints the interface's backgrounds as layers of filled shapes, back to front: shadow or halo
 * first, then the body with a vertical gradient, then highlights, and the edge line at or near the
 * end. The order matters, since a later fill covers what lies under it. Sizes are mostly fractions
 * of the picture's width and height, with pixel minimums that keep thin lines visible in small
 * pictures. The methods share no state; TabMark() depends on Button() only through equal
 * proportions.
 */
#include "game/art/UiPainter.h"

#include <algorithm>
#include <cmath>

namespace propwash::art {

namespace {

using platform::Color;

// The colour for p's row: a at top, b at bottom. With top 10 and bottom 110, row 35 mixes in a
// quarter of b. The minimum of 1 keeps the division valid when a tiny picture leaves no height
// between the two. Rows outside the range give a share below 0 or above 1, which goes to
// Canvas::Mix as it is.
Color VerticalMix(Vec2 p, float top, float bottom, Color a, Color b) {
    return Canvas::Mix(a, b, (p.y - top) / std::max(bottom - top, 1.0f));
}

}  // namespace

Canvas UiPainter::Panel(int width, int height) {
    Canvas c(width, height);
    float w = static_cast<float>(width), h = static_cast<float>(height);
    // The margin leaves room for the shadow, whose shape reaches 0.7 margin below the panel. At
    // 400 x 300 the margin is 9 pixels and the shadow shape ends 6.3 pixels below the panel.
    float margin = std::min(w, h) * 0.03f;
    float radius = std::min(w, h) * 0.06f;
    Shape panel = Shape::RoundedBox({margin, margin}, {w - margin, h - margin}, radius);
    c.Fill(panel.Translated({0.0f, margin * 0.4f}).Offset(margin * 0.3f), Color{0.0f, 0.0f, 0.0f, 0.45f}, margin);
    // Opaque: nothing behind a window may show through it.
    Color top = Canvas::Rgb(34, 52, 88), bottom = Canvas::Rgb(14, 22, 42);
    c.Fill(panel, [=](Vec2 p) { return VerticalMix(p, margin, h - margin, top, bottom); });
    // A lighter header band and a thin inner rim.
    Shape header = panel.Intersect(Shape([margin, h](Vec2 p) { return p.y - (margin + h * 0.14f); },
                                         {0.0f, 0.0f, w, margin + h * 0.14f}));
    // Intersecting with the panel gives the band the panel's rounded upper corners. Its colours
    // are partly transparent, so the gradient beneath still shows through.
    c.Fill(header, [=](Vec2 p) {
        return VerticalMix(p, margin, margin + h * 0.14f, Canvas::Rgb(70, 104, 160, 0.7f), Canvas::Rgb(46, 70, 116, 0.5f));
    });
    c.Fill(Shape::RoundedBox({margin, margin + h * 0.14f - 1.5f}, {w - margin, margin + h * 0.14f + 1.5f}, 0.0f)
               .Intersect(panel), Canvas::Rgb(140, 180, 240, 0.5f));
    c.Fill(panel.Offset(-margin * 0.5f).Outline(2.0f), Canvas::Rgb(255, 255, 255, 0.12f));
    // Drawn last so that the border lies over the ends of the header and its line. It grows beyond
    // 2 pixels once the shorter side passes about 267.
    c.Fill(panel.Outline(std::max(2.0f, margin * 0.25f)), Canvas::Rgb(132, 170, 232, 0.95f));
    return c;
}

Canvas UiPainter::Button(int width, int height, Color base) {
    Canvas c(width, height);
    float w = static_cast<float>(width), h = static_cast<float>(height);
    // The face gives up the lip's height at the bottom, and the lip is the same shape moved down
    // by that much. At height 100 the face spans rows 5 to 87 and the lip ends at row 95, which
    // leaves the margin for the shadow.
    float lip = h * 0.08f;
    float margin = h * 0.05f;
    float radius = h * 0.3f;
    Shape body = Shape::RoundedBox({margin, margin}, {w - margin, h - margin - lip}, radius);
    Shape lipShape = body.Translated({0.0f, lip});
    c.Fill(lipShape.Offset(margin * 0.6f), Color{0.0f, 0.0f, 0.0f, 0.35f}, margin);
    // Must come before the face, which then hides all of the lip but the strip below it.
    c.Fill(lipShape, Canvas::Shade(base, 0.55f));
    Color top = Canvas::Mix(base, Color{1.0f, 1.0f, 1.0f, 1.0f}, 0.3f), bottom = Canvas::Shade(base, 0.82f);
    c.Fill(body, [=](Vec2 p) { return VerticalMix(p, margin, h - margin - lip, top, bottom); });
    Shape gloss = Shape::RoundedBox({margin + radius * 0.4f, margin + h * 0.06f},
                                    {w - margin - radius * 0.4f, margin + h * 0.34f}, radius * 0.6f);
    // The white fades to nothing exactly at the gloss's lower edge, so no line shows there. At its
    // upper edge the alpha is about 0.26, because the fade is measured from the top of the face, a
    // little higher.
    c.Fill(gloss, [=](Vec2 p) {
        return Color{1.0f, 1.0f, 1.0f, 0.32f * (1.0f - std::clamp((p.y - margin) / (h * 0.34f), 0.0f, 1.0f))};
    });
    c.Fill(body.Outline(std::max(2.0f, h * 0.03f)), Canvas::Shade(base, 0.45f));
    return c;
}

Canvas UiPainter::PlaneFrame(int width, int height, Color border) {
    Canvas c(width, height);
    float w = static_cast<float>(width), h = static_cast<float>(height);
    float margin = std::min(w, h) * 0.04f;
    float radius = std::min(w, h) * 0.1f;
    float line = std::max(3.0f, std::min(w, h) * 0.028f);
    Shape card = Shape::RoundedBox({margin, margin}, {w - margin, h - margin}, radius);
    // The halo is filled before the card, so only the part beyond the card's edge stays visible.
    c.Fill(card.Offset(margin * 0.5f), Canvas::WithAlpha(border, 0.35f), margin * 1.5f);
    Color top = Canvas::Rgb(40, 48, 64), bottom = Canvas::Rgb(18, 22, 32);
    c.Fill(card, [=](Vec2 p) { return VerticalMix(p, margin, h - margin, top, bottom); });
    // Inner glow of the rarity colour, strongest at the border.
    Shape inner = card.Offset(-line);
    // The band runs from the card's edge to 3.5 lines inside it. Alpha stays at 0.35 across the
    // first line, where the distance to inner is not negative, then falls with depth. With a line
    // of 4 the band is 14 pixels deep and ends at an alpha of about 0.06.
    c.Fill(card.Subtract(inner.Offset(-line * 2.5f)), [border, inner, line](Vec2 p) {
        float d = std::clamp(-inner.Distance(p) / (line * 3.0f), 0.0f, 1.0f);
        return Canvas::WithAlpha(border, 0.35f * (1.0f - d));
    });
    c.Fill(card.Outline(line), [=](Vec2 p) {
        return VerticalMix(p, margin, h - margin, Canvas::Mix(border, Color{1, 1, 1, 1}, 0.35f), Canvas::Shade(border, 0.7f));
    });
    // A light sheen over the top of the card.
    c.Fill(Shape::RoundedBox({margin + line, margin + line}, {w - margin - line, margin + h * 0.3f}, radius * 0.7f),
           [=](Vec2 p) { return Color{1.0f, 1.0f, 1.0f, 0.08f * (1.0f - (p.y - margin) / (h * 0.3f))}; });
    return c;
}

Canvas UiPainter::RoundCap(int size) {
    // The width rounds up so that an odd size keeps the whole radius: size 15 has radius 7.5 and
    // gets 8 columns. The circle's centre sits on the left edge, so its left half falls outside
    // the canvas.
    Canvas c((size + 1) / 2, size);
    float r = static_cast<float>(size) * 0.5f;
    c.Fill(Shape::Circle({0.0f, r}, r), Color{1.0f, 1.0f, 1.0f, 1.0f});
    return c;
}

Canvas UiPainter::SliderThumb(int size) {
    Canvas c(size, size);
    float s = static_cast<float>(size);
    Vec2 centre{s * 0.5f, s * 0.5f};
    // Leaves 6% of the size around the disc, enough for the shadow's circle, which sits 3% lower
    // and ends at 97% of the height.
    float r = s * 0.44f;
    c.Fill(Shape::Circle({centre.x, centre.y + s * 0.03f}, r), Color{0.0f, 0.0f, 0.0f, 0.35f}, s * 0.05f);
    c.Fill(Shape::Circle(centre, r), [=](Vec2 p) {
        return Canvas::Mix(Color{1.0f, 1.0f, 1.0f, 1.0f}, Canvas::Rgb(206, 214, 226), (p.y - (centre.y - r)) / (2.0f * r));
    });
    c.Fill(Shape::Circle(centre, r).Outline(std::max(1.5f, s * 0.04f)), Canvas::Rgb(120, 134, 156));
    return c;
}

// The face's proportions repeat those in Button(), so a change to its lip, margin or radius is
// needed here too, and the mark fits only a button picture of the same proportions.
Canvas UiPainter::TabMark(int width, int height) {
    Canvas c(width, height);
    float w = static_cast<float>(width), h = static_cast<float>(height);
    // The same body as Button(): the veil covers the face and leaves the lip below it alone.
    float lip = h * 0.08f, margin = h * 0.05f, radius = h * 0.3f;
    Shape body = Shape::RoundedBox({margin, margin}, {w - margin, h - margin - lip}, radius);
    // The veil's alpha falls from 0.3 at the top of the face to 0.18 at its bottom; halfway down
    // it is 0.24.
    c.Fill(body, [=](Vec2 p) {
        return Color{1.0f, 1.0f, 1.0f, 0.3f - 0.12f * std::clamp((p.y - margin) / (h - 2.0f * margin - lip), 0.0f, 1.0f)};
    });
    // A ring along the face's edge: a bright frame on the chosen tab, a plain dark one on the others.
    c.Fill(body.Offset(-h * 0.03f).Outline(std::max(3.0f, h * 0.045f)), Color{1.0f, 1.0f, 1.0f, 0.9f});
    return c;
}

}  // namespace propwash::art
