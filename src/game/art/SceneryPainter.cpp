/*
 * Draws scenery pixel by pixel from formulas, with no image files and no state kept between calls.
 * The background is built back to front on one canvas: each ridge is filled down to the bottom
 * edge, and later layers cover the lower part of earlier ones, so the order of the calls is what
 * gives depth. Its side edges join because ridges use whole waves, scattered shapes are drawn with
 * wrapped copies, and field borders are computed modulo the width. Scatter comes from a hash of
 * index and salt, so equal arguments give an equal picture.
 */
#include "game/art/SceneryPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace propwash::art {

namespace {

using platform::Color;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// A ridge line that repeats exactly once per tile: whole numbers of waves across the width.
struct Ridge {
    float base;  // mean height above the tile's bottom, pixels
    std::vector<std::array<float, 3>> waves;  // waves across the tile, amplitude (px), phase

    // Sums the sines on top of the base. The result is the same at x and x + width only while each
    // wave count is whole; a count of 2.5 would leave a step at the tile's edge.
    float HeightAt(float x, float width) const {
        float h = base;
        for (const auto& w : waves) h += w[1] * std::sin(kTwoPi * w[0] * x / width + w[2]);
        return h;
    }
};

// Paints everything below a ridge, column by column, with an anti-aliased top edge.
void FillBelowRidge(Canvas& canvas, const Ridge& ridge, const Canvas::Paint& paint) {
    float width = static_cast<float>(canvas.Width());
    int height = canvas.Height();
    for (int x = 0; x < canvas.Width(); ++x) {
        float surface = static_cast<float>(height) - ridge.HeightAt(static_cast<float>(x) + 0.5f, width);
        // A ridge taller than the canvas starts at row 0, and one below the bottom edge paints
        // nothing.
        int y0 = std::max(0, static_cast<int>(std::floor(surface)));
        for (int y = y0; y < height; ++y) {
            // The share of the pixel that lies below the ridge: with surface 10.3, row 10 gets 0.7
            // and row 11 onwards gets 1.
            float coverage = std::clamp(static_cast<float>(y) + 1.0f - surface, 0.0f, 1.0f);
            canvas.Blend(x, y, paint({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}), coverage);
        }
    }
}

// Draws a shape and its copies one tile to each side, so anything crossing an edge wraps round.
template <typename MakeShape>
void FillWrapped(Canvas& canvas, MakeShape make, const Canvas::Paint& paint, float feather = 1.0f) {
    float width = static_cast<float>(canvas.Width());
    // Only the shape moves with the shift; the paint still sees canvas positions. A paint used
    // here must therefore not depend on x, or the two halves of a wrapped shape would differ in
    // colour.
    for (float shift : {-width, 0.0f, width}) {
        Shape shape = make(shift);
        const Shape::Bounds& b = shape.GetBounds();
        if (b.maxX < -2.0f || b.minX > width + 2.0f) continue;
        canvas.Fill(shape, paint, feather);
    }
}

// A cheap repeatable hash for scatter positions.
float Hash(int i, int salt) {
    // Unsigned arithmetic, so overflow wraps in a defined way. The low 24 bits fit a float
    // exactly, and the result runs from 0 to 1 with both ends possible.
    unsigned h = static_cast<unsigned>(i) * 374761393u + static_cast<unsigned>(salt) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

void Sky(Canvas& canvas, float horizon) {
    Color zenith = Canvas::Rgb(74, 138, 212);
    Color middle = Canvas::Rgb(132, 186, 234);
    Color low = Canvas::Rgb(214, 232, 242);
    canvas.FillAll([=](Vec2 p) {
        float t = std::clamp(p.y / horizon, 0.0f, 1.0f);
        // Two blends meet at 0.6 of the way down: t = 0.8 is halfway from middle to low. Below the
        // horizon t stays at 1.
        return t < 0.6f ? Canvas::Mix(zenith, middle, t / 0.6f) : Canvas::Mix(middle, low, (t - 0.6f) / 0.4f);
    });
}

void HighClouds(Canvas& canvas, float unit) {
    for (int i = 0; i < 9; ++i) {
        float x = Hash(i, 1) * static_cast<float>(canvas.Width());
        float y = unit * (0.6f + Hash(i, 2) * 3.2f);
        float rx = unit * (0.8f + Hash(i, 3) * 1.6f);
        float ry = unit * (0.06f + Hash(i, 4) * 0.08f);
        FillWrapped(
            canvas, [=](float shift) { return Shape::Ellipse({x + shift, y}, rx, ry); },
            [](Vec2) { return Color{1.0f, 1.0f, 1.0f, 0.35f}; }, unit * 0.12f);
    }
}

// Pass the same ridge that was just filled, since the feet are placed from its height. Salts salt
// to salt + 3 are used, so two calls need salts at least 4 apart to scatter independently.
void Trees(Canvas& canvas, const Ridge& ridge, float unit, int count, int salt, Color crown) {
    float width = static_cast<float>(canvas.Width());
    float height = static_cast<float>(canvas.Height());
    for (int i = 0; i < count; ++i) {
        // Each tree keeps to the first 80% of its own slot, which spreads them unevenly without
        // letting them bunch up or change order.
        float x = (static_cast<float>(i) + Hash(i, salt) * 0.8f) * width / static_cast<float>(count);
        // The foot sits slightly below the ridge line so that no gap shows under it on a slope.
        float ground = height - ridge.HeightAt(x, width) + unit * 0.03f;
        float size = unit * (0.14f + Hash(i, salt + 1) * 0.12f);
        bool pine = Hash(i, salt + 2) > 0.5f;
        Color shade = Canvas::Shade(crown, 0.8f + 0.3f * Hash(i, salt + 3));
        FillWrapped(
            canvas,
            [=](float shift) {
                Vec2 foot{x + shift, ground};
                if (pine)
                    return Shape::Polygon({{foot.x, foot.y - size * 2.6f}, {foot.x + size * 0.75f, foot.y},
                                           {foot.x - size * 0.75f, foot.y}});
                // The crown's lower end is 0.05 of size above the foot; the trunk runs from the
                // foot to near the crown's centre and joins them.
                return Shape::Ellipse({foot.x, foot.y - size * 1.1f}, size * 0.8f, size * 1.05f)
                    .Union(Shape::Capsule(foot, {foot.x, foot.y - size}, size * 0.14f));
            },
            [shade, size, ground](Vec2 p) {
                float t = std::clamp((ground - p.y) / (size * 2.4f), 0.0f, 1.0f);
                return Canvas::Shade(shade, 0.75f + 0.4f * t);
            });
    }
}

void Fields(Canvas& canvas, float groundTop, float unit) {
    float width = static_cast<float>(canvas.Width());
    const std::array<Color, 4> crops{Canvas::Rgb(98, 150, 66), Canvas::Rgb(128, 166, 72), Canvas::Rgb(176, 168, 86),
                                     Canvas::Rgb(84, 136, 62)};
    constexpr int kFields = 12;  // a whole number per tile keeps the edges joined
    for (int y = static_cast<int>(groundTop); y < canvas.Height(); ++y) {
        float depth = (static_cast<float>(y) - groundTop) / std::max(1.0f, static_cast<float>(canvas.Height()) - groundTop);
        for (int x = 0; x < canvas.Width(); ++x) {
            // Field borders lean with depth, as furrows seen from above and ahead would.
            float slant = static_cast<float>(x) + depth * unit * 0.6f;
            // Adding kFields keeps the value positive when slant is just below zero, which can
            // happen in the first row because groundTop is rounded down. Moving x by a full width
            // adds exactly 12, so the cell repeats.
            float cell = std::fmod(slant / width * kFields + kFields, static_cast<float>(kFields));
            int index = static_cast<int>(cell) % kFields;
            // Gives crops 3, 2, 1, 0 in turn. As 12 is a multiple of 4, field 11 (crop 0) also
            // differs from field 0 (crop 3) across the seam.
            Color c = crops[static_cast<std::size_t>((index * 7 + 3) % 4)];
            float within = cell - std::floor(cell);
            // Distance in pixels to the nearer border: in a field 100 pixels wide, within = 0.99
            // gives 1.
            float hedge = std::min(within, 1.0f - within) * width / kFields;
            if (hedge < unit * 0.02f) c = Canvas::Shade(c, 0.7f);
            c = Canvas::Shade(c, 0.9f + 0.16f * depth);
            float rows = 0.5f + 0.5f * std::sin(static_cast<float>(y) * 0.9f);
            c = Canvas::Shade(c, 0.96f + 0.06f * rows);
            canvas.Blend(x, y, c, 1.0f);
        }
    }
    // The grass edge in front of the hills.
    Ridge edge{static_cast<float>(canvas.Height()) - groundTop + unit * 0.03f,
               {{24.0f, unit * 0.015f, 0.3f}, {57.0f, unit * 0.01f, 1.1f}}};
    Color grass = Canvas::Rgb(74, 128, 52);
    FillBelowRidge(canvas, edge, [grass, groundTop, unit](Vec2 p) {
        // Clear colour further down keeps the grass a thin strip instead of covering the fields.
        if (p.y > groundTop + unit * 0.05f) return Color{0, 0, 0, 0};
        return grass;
    });
}

}  // namespace

Canvas SceneryPainter::Background(float pixelsPerUnit, float widthUnits, float heightUnits) {
    int width = static_cast<int>(std::lround(widthUnits * pixelsPerUnit));
    int height = static_cast<int>(std::lround(heightUnits * pixelsPerUnit));
    float unit = pixelsPerUnit;
    Canvas canvas(width, height);
    float groundTop = static_cast<float>(height) - unit * 0.72f;  // world y of about -4.8
    Sky(canvas, groundTop);
    HighClouds(canvas, unit);

    // Even at its lowest, about 1.09 units, this ridge stands above the fields at 0.72, so no sky
    // shows between them.
    Ridge mountains{unit * 2.1f, {{2.0f, unit * 0.45f, 0.4f}, {3.0f, unit * 0.3f, 2.0f}, {7.0f, unit * 0.16f, 1.0f},
                                  {13.0f, unit * 0.07f, 0.2f}, {29.0f, unit * 0.03f, 2.5f}}};
    Color farTop = Canvas::Rgb(150, 176, 204), farLow = Canvas::Rgb(176, 198, 216);
    FillBelowRidge(canvas, mountains, [=](Vec2 p) {
        float t = std::clamp((p.y - (static_cast<float>(height) - unit * 2.9f)) / (unit * 2.0f), 0.0f, 1.0f);
        return Canvas::Mix(farTop, farLow, t);
    });

    Ridge hills{unit * 1.45f, {{3.0f, unit * 0.28f, 1.3f}, {5.0f, unit * 0.18f, 0.1f}, {11.0f, unit * 0.06f, 2.2f},
                               {23.0f, unit * 0.025f, 0.7f}}};
    Color hillTop = Canvas::Rgb(106, 150, 112), hillLow = Canvas::Rgb(132, 170, 126);
    FillBelowRidge(canvas, hills, [=](Vec2 p) {
        float t = std::clamp((p.y - (static_cast<float>(height) - unit * 1.9f)) / (unit * 1.2f), 0.0f, 1.0f);
        return Canvas::Mix(hillTop, hillLow, t);
    });
    // The smaller unit shrinks these trees to 70%, which makes the hills look further off than the
    // near ridge.
    Trees(canvas, hills, unit * 0.7f, 38, 11, Canvas::Rgb(84, 124, 92));

    Ridge near{unit * 0.98f, {{4.0f, unit * 0.16f, 0.5f}, {7.0f, unit * 0.1f, 2.9f}, {17.0f, unit * 0.035f, 1.7f}}};
    Color nearTop = Canvas::Rgb(82, 136, 64), nearLow = Canvas::Rgb(96, 150, 70);
    FillBelowRidge(canvas, near, [=](Vec2 p) {
        float t = std::clamp((p.y - (static_cast<float>(height) - unit * 1.2f)) / (unit * 0.6f), 0.0f, 1.0f);
        return Canvas::Mix(nearTop, nearLow, t);
    });
    Trees(canvas, near, unit, 26, 23, Canvas::Rgb(52, 100, 48));
    Fields(canvas, groundTop, unit);
    return canvas;
}

Canvas SceneryPainter::Cloud(int variant, float pixelsPerUnit) {
    struct Size {
        float w, h;
        int puffs;
    };
    static constexpr std::array<Size, 3> kSizes{{{3.0f, 1.4f, 7}, {4.2f, 1.5f, 10}, {2.2f, 1.0f, 5}}};
    // Only the size is clamped: variant 5 takes the third size, yet its puffs are still placed by
    // its own salts.
    const Size& size = kSizes[static_cast<std::size_t>(std::clamp(variant, 0, 2))];
    float unit = pixelsPerUnit;
    Canvas canvas(static_cast<int>(size.w * unit), static_cast<int>(size.h * unit));
    float w = static_cast<float>(canvas.Width()), h = static_cast<float>(canvas.Height());
    float base = h * 0.8f;
    // A bar with fully rounded ends (radius half its height) ties the puffs into one body.
    Shape cloud = Shape::RoundedBox({w * 0.1f, base - h * 0.22f}, {w * 0.9f, base}, h * 0.11f);
    for (int i = 0; i < size.puffs; ++i) {
        float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(size.puffs);
        // Near 0 at the ends and 1 in the middle, so the puffs grow and rise towards the centre.
        float bulge = std::sin(t * std::numbers::pi_v<float>);
        float r = h * (0.16f + 0.2f * bulge + 0.06f * Hash(i, variant + 40));
        float x = w * (0.14f + 0.72f * t) + (Hash(i, variant + 50) - 0.5f) * w * 0.05f;
        cloud = cloud.Union(Shape::Circle({x, base - r * 0.9f - h * 0.05f * bulge}, r));
    }
    // A flat underside: keep only what lies above the base line.
    cloud = cloud.Intersect(Shape([base](Vec2 p) { return p.y - base; }, {-1e6f, -1e6f, 1e6f, base}));
    Color light{1.0f, 1.0f, 1.0f, 0.97f};
    Color shadow = Canvas::Rgb(196, 212, 232, 0.97f);
    float top = base - h * 0.72f;
    canvas.Fill(cloud, [=](Vec2 p) {
        // Squaring t keeps the upper part bright: halfway down, only a quarter of the shadow is
        // mixed in.
        float t = std::clamp((p.y - top) / (base - top), 0.0f, 1.0f);
        return Canvas::Mix(light, shadow, t * t);
    }, 2.0f);
    return canvas;
}

Canvas SceneryPainter::RainStreak(float pixelsPerUnit) {
    float unit = pixelsPerUnit;
    // The minimum sizes keep the streak drawable at small scales, and the radius below has a floor
    // of 0.8 pixels for the same reason.
    Canvas canvas(std::max(4, static_cast<int>(unit * 0.1f)), std::max(16, static_cast<int>(unit * 0.6f)));
    float w = static_cast<float>(canvas.Width()), h = static_cast<float>(canvas.Height());
    // Leans from upper right to lower left, with opacity growing from 0.15 at the top to 0.75 at
    // the bottom.
    Vec2 top{w * 0.8f, h * 0.05f}, bottom{w * 0.25f, h * 0.95f};
    canvas.Fill(Shape::Capsule(top, bottom, std::max(0.8f, unit * 0.011f)), [=](Vec2 p) {
        float t = std::clamp((p.y - top.y) / (bottom.y - top.y), 0.0f, 1.0f);
        return Canvas::Rgb(210, 226, 250, 0.15f + 0.6f * t);
    });
    return canvas;
}

}  // namespace propwash::art
