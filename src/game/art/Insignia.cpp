/*
 * Paints national markings on a canvas that already holds an aircraft, choosing the design by
 * comparing a short nation code. Each marking is a stack of opaque fills from the largest to the
 * smallest, so the visible rings and borders are what a smaller shape leaves uncovered. Fuselage
 * markings are placed by a centre and a radius; tail markings are fitted to the fin's bounding box
 * and, except for the star, cut to its outline. A code without a branch leaves the canvas
 * unchanged.
 */
#include "game/art/Insignia.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace propwash::art {

namespace {

using platform::Color;

// These colours are set by calls when the program starts, so another file's static initialiser
// must not rely on them being ready.
const Color kWhite = Canvas::Rgb(246, 246, 240);
const Color kBlack = Canvas::Rgb(20, 20, 22);
const Color kRoyalBlue = Canvas::Rgb(32, 52, 120);
const Color kRed = Canvas::Rgb(196, 30, 36);

void Cross(Canvas& canvas, Vec2 c, float halfLength, float halfWidth, Color colour) {
    Shape bar = Shape::RoundedBox({c.x - halfLength, c.y - halfWidth}, {c.x + halfLength, c.y + halfWidth}, 0.0f);
    Shape post = Shape::RoundedBox({c.x - halfWidth, c.y - halfLength}, {c.x + halfWidth, c.y + halfLength}, 0.0f);
    // Both arms go into one fill so that the square where they cross is not blended twice.
    canvas.Fill(bar.Union(post), colour);
}

void Balkenkreuz(Canvas& canvas, Vec2 c, float r) {
    Cross(canvas, c, r, r * 0.42f, kWhite);
    // Leaves white 0.25 r wide along the arms but only 0.08 r at their ends: 12.5 and 4 pixels for
    // r = 50.
    Cross(canvas, c, r * 0.92f, r * 0.17f, kBlack);
    // The white wedges read only with a dark edge around them.
    Shape outer = Shape::RoundedBox({c.x - r, c.y - r * 0.42f}, {c.x + r, c.y + r * 0.42f}, 0.0f)
                      .Union(Shape::RoundedBox({c.x - r * 0.42f, c.y - r}, {c.x + r * 0.42f, c.y + r}, 0.0f));
    canvas.Fill(outer.Outline(std::max(1.0f, r * 0.06f)), Canvas::WithAlpha(kBlack, 0.8f));
}

void AmericanStar(Canvas& canvas, Vec2 c, float r) {
    float barHalf = r * 0.3f;
    Shape bars = Shape::RoundedBox({c.x - r * 1.85f, c.y - barHalf}, {c.x + r * 1.85f, c.y + barHalf}, 0.0f);
    Shape disc = Shape::Circle(c, r);
    // The grown silhouette of bars and disc goes first, and what stays visible is the blue border.
    // With it the marking reaches about 1.95 r to each side.
    canvas.Fill(bars.Union(disc).Offset(std::max(1.0f, r * 0.1f)), kRoyalBlue);
    canvas.Fill(bars, kWhite);
    // Covers the middle of the white bars, so it must follow them and precede the star.
    canvas.Fill(disc, kRoyalBlue);
    canvas.Fill(Shape::Star(c, r * 0.95f, r * 0.38f), kWhite);
}

// The list must run from the largest radius to the smallest, since a larger circle painted later
// would hide the ones before it.
void Rings(Canvas& canvas, Vec2 c, const std::vector<std::pair<float, Color>>& rings) {
    for (const auto& [radius, colour] : rings) canvas.Fill(Shape::Circle(c, radius), colour);
}

void Fasces(Canvas& canvas, Vec2 c, float r) {
    Rings(canvas, c, {{r, kBlack}, {r * 0.84f, kWhite}});
    for (int i = -1; i <= 1; ++i) {
        // Rods are 0.17 r thick and 0.2 r apart, so thin white gaps remain: 1.5 pixels for r = 50.
        float x = c.x + static_cast<float>(i) * r * 0.2f;
        canvas.Fill(Shape::Capsule({x, c.y - r * 0.5f}, {x, c.y + r * 0.55f}, r * 0.085f), kBlack);
    }
    canvas.Fill(Shape::RoundedBox({c.x - r * 0.34f, c.y - r * 0.08f}, {c.x + r * 0.34f, c.y + r * 0.04f}, 0.0f), kBlack);
    // The axe head on the left of the bundle's top.
    canvas.Fill(Shape::Ellipse({c.x - r * 0.3f, c.y - r * 0.42f}, r * 0.2f, r * 0.16f)
                    .Intersect(Shape::HalfPlaneRightOf(c.x - r * 0.5f)), kBlack);
}

}  // namespace

void Insignia::RedStar(Canvas& canvas, Vec2 centre, float radius) {
    Shape star = Shape::Star(centre, radius, radius * 0.42f);
    // The borders grow outwards, so the marking reaches up to 1.22 times the given radius. Callers
    // must leave room for that.
    canvas.Fill(star.Offset(radius * 0.22f), Canvas::Rgb(150, 20, 20));
    canvas.Fill(star.Offset(radius * 0.12f), kWhite);
    canvas.Fill(star, kRed);
}

void Insignia::WhiteSun(Canvas& canvas, Vec2 centre, float radius, Color sky) {
    std::vector<Vec2> rays;
    constexpr int kRays = 12;
    for (int i = 0; i < kRays * 2; ++i) {
        // There are 24 points 15 degrees apart, alternating between tip and valley. Sine for x and
        // minus cosine for y put the first tip straight up.
        float angle = std::numbers::pi_v<float> * static_cast<float>(i) / kRays;
        float r = (i % 2 == 0) ? radius : radius * 0.62f;
        rays.push_back({centre.x + r * std::sin(angle), centre.y - r * std::cos(angle)});
    }
    canvas.Fill(Shape::Polygon(rays), kWhite);
    // The sky disc and the smaller white one on it leave a ring 0.08 of the radius wide. sky
    // should match the colour around the sun, or the ring will look like a separate band.
    canvas.Fill(Shape::Circle(centre, radius * 0.52f), sky);
    canvas.Fill(Shape::Circle(centre, radius * 0.44f), kWhite);
}

// The scale factors balance designs of different extent. The star with bars gets 0.75 r and still
// spans about 1.46 r to each side, so r is not a limit for every nation.
void Insignia::PaintFuselage(Canvas& canvas, std::string_view nation, Vec2 c, float r) {
    if (nation == "RUS") {
        RedStar(canvas, c, r);
    } else if (nation == "GER") {
        Balkenkreuz(canvas, c, r * 0.9f);
    } else if (nation == "USA") {
        AmericanStar(canvas, c, r * 0.75f);
    } else if (nation == "BRI") {
        Rings(canvas, c, {{r, Canvas::Rgb(236, 196, 40)}, {r * 0.84f, kRoyalBlue}, {r * 0.58f, kWhite}, {r * 0.32f, kRed}});
    } else if (nation == "JAP") {
        Rings(canvas, c, {{r, kWhite}, {r * 0.82f, Canvas::Rgb(200, 24, 30)}});
    } else if (nation == "CHE") {
        Rings(canvas, c, {{r, kWhite}, {r * 0.9f, kRoyalBlue}});
        WhiteSun(canvas, c, r * 0.78f, kRoyalBlue);
    } else if (nation == "ITA") {
        Fasces(canvas, c, r);
    }
}

// fin and box must use the same canvas coordinates, since points taken from the box are tested
// against the fin.
void Insignia::PaintTail(Canvas& canvas, std::string_view nation, const Shape& fin, const Shape::Bounds& box) {
    float w = box.maxX - box.minX, h = box.maxY - box.minY;
    Vec2 centre{box.minX + w * 0.45f, box.minY + h * 0.5f};
    if (nation == "RUS") {
        // The star goes where the fin is widest: the deepest point inside it.
        Vec2 best = centre;
        float deepest = 0.0f;
        // Samples a 15 x 15 grid inside the box and keeps the most negative distance. Starting
        // from 0 means only points inside the fin count; if there are none, the radius becomes 0
        // and no star is drawn.
        for (int i = 1; i < 16; ++i) {
            for (int j = 1; j < 16; ++j) {
                Vec2 p{box.minX + w * static_cast<float>(i) / 16.0f, box.minY + h * static_cast<float>(j) / 16.0f};
                float d = fin.Distance(p);
                if (d < deepest) deepest = d, best = p;
            }
        }
        // With its borders the star reaches 0.8 x 1.22, or about 0.98, of the depth found, so it
        // just fits inside the fin. The second limit holds it back on large, deep fins.
        float radius = std::min(-deepest * 0.8f, std::min(w, h) * 0.32f);
        if (radius > 1.5f) RedStar(canvas, best, radius);
    } else if (nation == "BRI") {
        // Fin flash: red, white, blue from the front (right) edge backwards.
        for (int i = 0; i < 3; ++i) {
            static const Color stripes[3] = {kRed, kWhite, kRoyalBlue};
            // For a box 100 wide the stripes cover 59 to 75, 43 to 59 and 27 to 43. They share
            // edges, run from 0.35 of the height to the bottom, and the fin's outline trims them.
            float x1 = box.minX + w * (0.75f - 0.16f * static_cast<float>(i));
            Shape stripe = Shape::RoundedBox({x1 - w * 0.16f, box.minY + h * 0.35f}, {x1, box.maxY}, 0.0f);
            canvas.Fill(stripe.Intersect(fin), stripes[i]);
        }
    } else if (nation == "CHE") {
        for (int i = 0; i < 6; ++i) {
            float y0 = box.minY + h * static_cast<float>(i) / 6.0f;
            // Each stripe fills half of its sixth, so the fin's own paint shows between blue and
            // white. Starting 2 pixels outside the box leaves the left edge to the fin's outline.
            Shape stripe = Shape::RoundedBox({box.minX - 2.0f, y0}, {box.minX + w * 0.5f, y0 + h / 12.0f}, 0.0f);
            canvas.Fill(stripe.Intersect(fin), i % 2 == 0 ? kRoyalBlue : kWhite);
        }
        canvas.Fill(Shape::RoundedBox({box.minX - 2.0f, box.minY}, {box.minX + w * 0.5f, box.minY + h}, 0.0f)
                        .Intersect(fin).Outline(1.0f), Canvas::WithAlpha(kRoyalBlue, 0.6f));
    } else if (nation == "ITA") {
        // This is half the thickness of an arm, so the cross stays at least 2.4 pixels thick on
        // small fins.
        float bar = std::max(1.2f, w * 0.07f);
        float x = box.minX + w * 0.22f;
        // The upright runs the full height, while the crossbar goes from the left edge to 0.42 w,
        // about as far past the upright as before it.
        Shape cross = Shape::RoundedBox({x - bar, box.minY - 2.0f}, {x + bar, box.maxY + 2.0f}, 0.0f)
                          .Union(Shape::RoundedBox({box.minX - 2.0f, centre.y - bar}, {x + w * 0.2f, centre.y + bar}, 0.0f));
        canvas.Fill(cross.Intersect(fin), kWhite);
    }
}

}  // namespace propwash::art
