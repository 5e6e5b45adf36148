/*
 * Draws small square or 3:2 pictures by stacking fills on a fresh canvas, back to front, and
 * returns the canvas by value. Nearly every length is a fraction of the requested size, so a
 * picture keeps its proportions at any resolution, with a few minimum widths for thin lines. The
 * bumps of the particles come from a hash of fixed salts and not from a random generator, so the
 * same size gives the same picture each time.
 */
#include "game/art/EffectPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace propwash::art {

namespace {

using platform::Color;

// Maps an index and a salt to a repeatable value from 0 to 1, both ends included. The arithmetic
// is unsigned because it relies on wrapping, which would be undefined for int.
float Hash(int i, int salt) {
    unsigned h = static_cast<unsigned>(i) * 2654435761u + static_cast<unsigned>(salt) * 40503u;
    h = (h ^ (h >> 15)) * 2246822519u;
    return static_cast<float>((h ^ (h >> 13)) & 0xFFFFu) / 65535.0f;
}

// A soft lumpy ball: a circle with a few bumps, for flames and smoke puffs.
Shape Puff(Vec2 c, float r, int salt) {
    Shape puff = Shape::Circle(c, r * 0.78f);
    for (int i = 0; i < 6; ++i) {
        // The hash moves each bump only within its own sixth of the circle, so bumps keep their
        // order around it: i = 2 with a hash of 0.5 lands at 150 degrees.
        float angle = 2.0f * std::numbers::pi_v<float> * (static_cast<float>(i) + Hash(i, salt)) / 6.0f;
        Vec2 at{c.x + std::cos(angle) * r * 0.42f, c.y + std::sin(angle) * r * 0.42f};
        // A bump reaches at most 0.42 + 0.54 = 0.96 of r from the centre, so the puff stays inside
        // r. The second salt keeps bump size independent of bump angle.
        puff = puff.Union(Shape::Circle(at, r * (0.42f + 0.12f * Hash(i, salt + 1))));
    }
    return puff;
}

}  // namespace

Canvas EffectPainter::FireParticle(int size) {
    Canvas canvas(size, size);
    float s = static_cast<float>(size);
    Vec2 c{s * 0.5f, s * 0.5f};
    // At size 100 the puff ends within 35 pixels of the centre and the feather adds 6 more, so the
    // flame fades out before the canvas border at 50.
    canvas.Fill(Puff(c, s * 0.36f, 3), [c, s](Vec2 p) {
        float d = std::clamp((p - c).Length() / (s * 0.48f), 0.0f, 1.0f);
        Color core = Canvas::Rgb(255, 246, 200, 1.0f);
        Color mid = Canvas::Rgb(255, 160, 40, 0.9f);
        Color edge = Canvas::Rgb(220, 60, 20, 0.0f);
        // Both branches give mid at d = 0.45, so the two gradients meet without a visible ring.
        return d < 0.45f ? Canvas::Mix(core, mid, d / 0.45f) : Canvas::Mix(mid, edge, (d - 0.45f) / 0.55f);
    }, s * 0.12f);
    return canvas;
}

Canvas EffectPainter::SmokeParticle(int size) {
    Canvas canvas(size, size);
    float s = static_cast<float>(size);
    Vec2 c{s * 0.5f, s * 0.5f};
    canvas.Fill(Puff(c, s * 0.36f, 9), [c, s](Vec2 p) {
        float d = std::clamp((p - c).Length() / (s * 0.48f), 0.0f, 1.0f);
        // y grows downwards, so this is 1 at the top of the canvas and 0 at the bottom, which
        // lights the smoke from above.
        float light = std::clamp((c.y - p.y) / s + 0.5f, 0.0f, 1.0f);
        Color smoke = Canvas::Mix(Canvas::Rgb(48, 46, 46), Canvas::Rgb(110, 108, 106), light);
        // The square keeps the middle dense and thins the rim: d = 0.5 still leaves an alpha of
        // 0.56.
        return Canvas::WithAlpha(smoke, 0.75f * (1.0f - d * d));
    }, s * 0.1f);
    return canvas;
}

Canvas EffectPainter::Coin(int size) {
    Canvas canvas(size, size);
    float s = static_cast<float>(size);
    Vec2 c{s * 0.5f, s * 0.5f};
    float r = s * 0.46f;
    Color rim = Canvas::Rgb(176, 112, 18);
    Color gold = Canvas::Rgb(255, 200, 46);
    Color pale = Canvas::Rgb(255, 236, 140);
    // A dark disc set slightly lower; the rim painted next hides all but a thin crescent at the
    // bottom.
    canvas.Fill(Shape::Circle({c.x, c.y + s * 0.015f}, r), Canvas::Rgb(120, 70, 10));
    canvas.Fill(Shape::Circle(c, r), [c, r, rim, gold](Vec2 p) {
        float t = std::clamp((p.y - (c.y - r)) / (2.0f * r), 0.0f, 1.0f);
        return Canvas::Mix(gold, rim, t);
    });
    float face = r * 0.8f;
    // The face runs from pale to gold while the rim runs from gold to dark, so the two stay
    // distinct at every height.
    canvas.Fill(Shape::Circle(c, face), [c, face, pale, gold](Vec2 p) {
        float t = std::clamp((p.y - (c.y - face)) / (2.0f * face), 0.0f, 1.0f);
        return Canvas::Mix(pale, gold, t);
    });
    canvas.Fill(Shape::Circle(c, face).Outline(std::max(1.0f, s * 0.02f)), Canvas::WithAlpha(rim, 0.8f));
    // An embossed star: a dark offset copy under a bright one.
    Shape star = Shape::Star(c, face * 0.62f, face * 0.26f);
    canvas.Fill(star.Translated({s * 0.012f, s * 0.018f}), Canvas::WithAlpha(rim, 0.85f));
    Color deep = Canvas::Rgb(222, 146, 22);
    canvas.Fill(star, [c, face, gold, deep](Vec2 p) {
        // Measured over the face, not the star, so the star uses only about 0.19 to 0.81 of the
        // gradient.
        float t = std::clamp((p.y - (c.y - face)) / (2.0f * face), 0.0f, 1.0f);
        return Canvas::Mix(gold, deep, t);
    });
    canvas.Fill(star.Outline(std::max(1.0f, s * 0.012f)), Canvas::WithAlpha(rim, 0.7f));
    // Shine across the upper left.
    canvas.Fill(Shape::RotatedEllipse({c.x - r * 0.35f, c.y - r * 0.45f}, r * 0.32f, r * 0.09f, 0.6f),
                Color{1.0f, 1.0f, 1.0f, 0.55f}, s * 0.03f);
    return canvas;
}

Canvas EffectPainter::Coupon(int width) {
    // Multiplying before dividing matters in integers: a width of 100 gives 66, while 2 / 3 alone
    // would be 0.
    int height = width * 2 / 3;
    Canvas canvas(width, height);
    float w = static_cast<float>(width), h = static_cast<float>(height);
    // The ticket spans 0.12 to 0.88 of the height, and a round notch is cut at the middle of each
    // short side. The gradient below uses the same 0.12 and 0.76, so change them together.
    Shape ticket = Shape::RoundedBox({w * 0.04f, h * 0.12f}, {w * 0.96f, h * 0.88f}, h * 0.08f)
                       .Subtract(Shape::Circle({w * 0.04f, h * 0.5f}, h * 0.12f))
                       .Subtract(Shape::Circle({w * 0.96f, h * 0.5f}, h * 0.12f));
    Color top = Canvas::Rgb(130, 210, 255), bottom = Canvas::Rgb(52, 120, 210);
    canvas.Fill(ticket.Translated({0.0f, h * 0.03f}), Canvas::Rgb(20, 50, 100, 0.6f));
    canvas.Fill(ticket, [=](Vec2 p) { return Canvas::Mix(top, bottom, (p.y - h * 0.12f) / (h * 0.76f)); });
    canvas.Fill(ticket.Outline(std::max(1.0f, w * 0.02f)), Canvas::Rgb(24, 70, 150));
    // Perforation between the stub and the body.
    for (int i = 0; i < 6; ++i) {
        // Six dots run from 0.2 to 0.8 of the height, inside the ticket's own span.
        float y = h * (0.2f + 0.12f * static_cast<float>(i));
        canvas.Fill(Shape::Circle({w * 0.3f, y}, std::max(1.0f, w * 0.015f)), Canvas::Rgb(24, 70, 150, 0.9f));
    }
    // 0.63 is midway between the perforation at 0.3 and the right edge at 0.96, which centres the
    // star on the body.
    Shape star = Shape::Star({w * 0.63f, h * 0.5f}, h * 0.26f, h * 0.11f);
    canvas.Fill(star.Translated({w * 0.01f, h * 0.02f}), Canvas::Rgb(24, 70, 150, 0.8f));
    canvas.Fill(star, Canvas::Rgb(255, 255, 255));
    canvas.Fill(Shape::RoundedBox({w * 0.12f, h * 0.2f}, {w * 0.88f, h * 0.32f}, h * 0.06f),
                Color{1.0f, 1.0f, 1.0f, 0.25f}, 2.0f);
    return canvas;
}

}  // namespace propwash::art
