/*
 * Builds a picture of a hut in one pass from back to front: ground, shadow, roof, snow, doorway,
 * plane and finally the sign. A style record, looked up from an id, picks the colours, the snow
 * and the design on the sign. Everything hangs on a ground line at 0.86 of the height and an arch
 * centred on it; the door is sized from the arch, and the plane from the door. A change to the
 * arch therefore moves or scales the later parts too.
 */
#include "game/art/HangarPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace propwash::art {

namespace {

using platform::Color;

void RankSign(Canvas& c, const HangarPainter::Style& style, Vec2 centre, float size) {
    Shape sign = Shape::RoundedBox({centre.x - size, centre.y - size * 0.45f}, {centre.x + size, centre.y + size * 0.45f},
                                   size * 0.15f);
    c.Fill(sign, style.winter ? Canvas::Rgb(40, 90, 160) : Canvas::Rgb(150, 30, 30));
    c.Fill(sign.Outline(std::max(1.5f, size * 0.06f)), Canvas::Rgb(240, 200, 80));
    Color gold = Canvas::Rgb(250, 210, 80);
    // Winter takes precedence: the snowflake is drawn and rankStripes is not looked at.
    if (style.winter) {
        for (int i = 0; i < 3; ++i) {
            // Three bars through the centre, 60 degrees apart, make six arms.
            float a = std::numbers::pi_v<float> * static_cast<float>(i) / 3.0f;
            Vec2 d{std::cos(a) * size * 0.32f, std::sin(a) * size * 0.32f};
            c.Fill(Shape::Capsule(centre - d, centre + d, std::max(1.0f, size * 0.04f)), Canvas::Rgb(255, 255, 255));
        }
        return;
    }
    if (style.rankStripes == 0) {
        c.Fill(Shape::Star(centre, size * 0.3f, size * 0.12f), gold);
        return;
    }
    float gap = size * 0.2f;
    // Centres the stack on the sign: with size 50 and three stripes the gap is 10 and the stripes
    // lie at -10, 0 and +10. Four reach 0.36 of size from the centre, inside the sign's 0.45; a
    // fifth would reach 0.46 and stick out.
    float first = centre.y - gap * 0.5f * static_cast<float>(style.rankStripes - 1);
    for (int i = 0; i < style.rankStripes; ++i) {
        float y = first + gap * static_cast<float>(i);
        c.Fill(Shape::RoundedBox({centre.x - size * 0.6f, y - size * 0.06f}, {centre.x + size * 0.6f, y + size * 0.06f}, 0.0f),
               gold);
    }
}

// A plane seen nose-on, waiting in the door: wings, engine cowling, propeller and wheels.
void PlaneFrontView(Canvas& c, Vec2 nose, float doorW, float groundY) {
    Color metal = Canvas::Rgb(150, 156, 140), dark = Canvas::Rgb(52, 54, 56);
    float r = doorW * 0.12f;
    c.Fill(Shape::RoundedBox({nose.x - r * 0.18f, nose.y - r * 2.3f}, {nose.x + r * 0.18f, nose.y}, r * 0.1f),
           Canvas::Shade(metal, 0.8f));
    for (float side : {-1.0f, 1.0f}) {
        // With a radius of 0.5 r, the tyre ends 0.05 r above the ground line.
        Vec2 wheel{nose.x + side * doorW * 0.2f, groundY - r * 0.55f};
        c.Fill(Shape::Capsule({wheel.x, nose.y + r * 0.5f}, wheel, r * 0.1f), dark);
        c.Fill(Shape::Circle(wheel, r * 0.5f), Canvas::Rgb(26, 26, 28));
    }
    // Each tip is 0.44 of the door width from the nose, so the span is about 0.91 of the door and
    // fits inside it. The tips sit higher than the roots, and the wing hides the tops of the wheel
    // legs.
    Shape wing = Shape::TaperedCapsule({nose.x - doorW * 0.44f, nose.y + r * 0.2f}, r * 0.12f, {nose.x, nose.y + r * 0.5f}, r * 0.3f)
                     .Union(Shape::TaperedCapsule({nose.x + doorW * 0.44f, nose.y + r * 0.2f}, r * 0.12f,
                                                  {nose.x, nose.y + r * 0.5f}, r * 0.3f));
    c.Fill(wing, [nose, r, metal](Vec2 p) { return Canvas::Shade(metal, 1.05f - 0.25f * (p.y - nose.y) / r); });
    c.Fill(Shape::Circle(nose, r), [nose, r, metal](Vec2 p) {
        // Brightness falls from 1.15 at the top of the cowling to 0.8 at the bottom.
        return Canvas::Shade(metal, 1.15f - 0.35f * ((p.y - nose.y) / r * 0.5f + 0.5f));
    });
    c.Fill(Shape::Circle(nose, r).Outline(r * 0.18f), dark);
    c.Fill(Shape::Circle(nose, r * 0.35f), Canvas::Rgb(200, 40, 36));
    // The sine is negated because y grows downwards, so the right blade points up, at about 29
    // degrees.
    Vec2 blade{std::cos(0.5f) * doorW * 0.3f, -std::sin(0.5f) * doorW * 0.3f};
    c.Fill(Shape::TaperedCapsule(nose - blade, r * 0.08f, nose, r * 0.2f).Union(Shape::TaperedCapsule(nose + blade, r * 0.08f, nose, r * 0.2f)),
           Canvas::Rgb(40, 40, 42, 0.9f));
}

}  // namespace

// The values are stripes, coupons and winter, in the order of the fields. Ids without a case of
// their own, negative ones included, get the four-stripe coupon style.
HangarPainter::Style HangarPainter::StyleFor(int hangarId) {
    switch (hangarId) {
    case 0: return {0, false, false};
    case 1: return {1, false, false};
    case 2: return {2, false, false};
    case 3: return {3, true, false};
    case 4: return {0, false, true};
    default: return {4, true, false};
    }
}

Canvas HangarPainter::Paint(const Style& style, int width) {
    int height = width * 2 / 3;
    Canvas c(width, height);
    float w = static_cast<float>(width), h = static_cast<float>(height);
    float groundY = h * 0.86f;
    // Grass or snow under the hut.
    Shape ground = Shape::Ellipse({w * 0.5f, groundY + h * 0.02f}, w * 0.48f, h * 0.09f);
    c.Fill(ground, style.winter ? Canvas::Rgb(232, 240, 248) : Canvas::Rgb(92, 150, 66));
    c.Fill(Shape::Ellipse({w * 0.5f, groundY}, w * 0.38f, h * 0.04f), Color{0, 0, 0, 0.25f}, h * 0.03f);

    Color roofBase = style.coupons ? Canvas::Rgb(70, 110, 170) : Canvas::Rgb(112, 124, 80);
    // Set after the coupon choice, so winter wins if a style has both.
    if (style.winter) roofBase = Canvas::Rgb(120, 140, 164);
    Vec2 archCentre{w * 0.5f, groundY};
    float rx = w * 0.38f, ry = h * 0.6f;
    // The ellipse is centred on the ground line and only its upper half is kept. At 600 x 400 the
    // ground is at 344 and the roof peaks at 104. The cutting shape has no natural limits, so it
    // is given explicit bounds.
    Shape arch = Shape::Ellipse(archCentre, rx, ry).Intersect(Shape([groundY](Vec2 p) { return p.y - groundY; },
                                                                    {0.0f, 0.0f, w, groundY}));
    c.Fill(arch, [=](Vec2 p) {
        // Corrugated sheets: vertical ribs, lit from the upper left.
        float rib = 0.5f + 0.5f * std::sin(p.x / w * 90.0f);
        float light = std::clamp(1.0f - (p.x - (archCentre.x - rx)) / (2.0f * rx), 0.0f, 1.0f);
        // The factor runs from 0.7 to 1.13; Shade caps any channel that would pass 1.
        return Canvas::Shade(roofBase, 0.7f + 0.35f * light + 0.08f * rib);
    });
    c.Fill(arch.Outline(std::max(2.0f, w * 0.006f)), Canvas::Shade(roofBase, 0.4f));
    if (style.winter) {
        // Slightly larger than the roof so that it covers the outline there, and cut off 0.16 h
        // below the peak. At 600 x 400 it spans 96 to 168.
        Shape snow = Shape::Ellipse(archCentre, rx + w * 0.01f, ry + h * 0.02f)
                         .Intersect(Shape([archCentre, ry, h](Vec2 p) { return p.y - (archCentre.y - ry + h * 0.16f); },
                                          {0.0f, 0.0f, w, h}));
        float capTop = archCentre.y - ry, capBottom = archCentre.y - ry + h * 0.16f;
        c.Fill(snow, [capTop, capBottom](Vec2 p) {
            // The snow starts above capTop, where the position is negative; Mix clamps it to the
            // lightest colour.
            return Canvas::Mix(Canvas::Rgb(250, 252, 255), Canvas::Rgb(204, 220, 238), (p.y - capTop) / (capBottom - capTop));
        });
        c.Fill(snow.Outline(std::max(1.5f, w * 0.004f)), Canvas::Rgb(150, 176, 206));
        for (int i = 0; i < 7; ++i) {
            float x = archCentre.x - rx * 0.5f + rx * static_cast<float>(i) / 6.0f;
            // Solves the ellipse for the roof's height at x and goes 0.1 h lower. At 600 x 400 the
            // middle spike starts at 104 + 40 = 144, and the outer ones start near 176, following
            // the curve. The inner maximum keeps the root from going negative.
            float top = archCentre.y - ry * std::sqrt(std::max(0.0f, 1.0f - std::pow((x - archCentre.x) / rx, 2.0f))) + h * 0.1f;
            c.Fill(Shape::Polygon({{x - w * 0.012f, top}, {x + w * 0.012f, top}, {x, top + h * 0.05f}}),
                   Canvas::Rgb(220, 236, 250));
        }
    }
    // The open door, dark inside, with a plane's nose in it.
    float doorW = rx * 0.95f, doorTop = groundY - ry * 0.62f;
    Shape door = Shape::RoundedBox({archCentre.x - doorW * 0.5f, doorTop}, {archCentre.x + doorW * 0.5f, groundY}, w * 0.01f);
    c.Fill(door, [=](Vec2 p) {
        return Canvas::Mix(Canvas::Rgb(20, 22, 28), Canvas::Rgb(52, 56, 64), (p.y - doorTop) / (groundY - doorTop));
    });
    c.Fill(door.Outline(std::max(2.0f, w * 0.008f)), Canvas::Shade(roofBase, 0.5f));
    // The nose sits 0.45 of the door's height above the ground. The doorway has to be painted
    // first or it would cover the plane.
    PlaneFrontView(c, {archCentre.x, groundY - (groundY - doorTop) * 0.45f}, doorW, groundY);
    // At 600 x 400 the sign covers about 131 to 180, between the roof's peak at 104 and the door's
    // top at 195.
    RankSign(c, style, {archCentre.x, doorTop - h * 0.1f}, w * 0.09f);
    return c;
}

}  // namespace propwash::art
