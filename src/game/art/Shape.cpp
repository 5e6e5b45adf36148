/*
 * Turns geometry into closures that return a signed distance, each stored with a box that
 * Shape::Distance consults before calling the closure. The factories make basic shapes, and the
 * combining methods capture copies of their operands, so a result stays valid after its sources
 * are gone. The box matters as much as the formula: more than kFarAway beyond it the closure is
 * skipped, so a box that is too small would cut the shape off.
 */
#include "game/art/Shape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace propwash::art {

namespace {

// Acts as infinity for boxes and distances, so real coordinates must stay well inside plus or
// minus a million.
constexpr float kHuge = 1e6f;

Shape::Bounds Box(float minX, float minY, float maxX, float maxY) { return {minX, minY, maxX, maxY}; }

Shape::Bounds Grow(const Shape::Bounds& b, float by) { return {b.minX - by, b.minY - by, b.maxX + by, b.maxY + by}; }

Shape::Bounds Merge(const Shape::Bounds& a, const Shape::Bounds& b) {
    return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}

// Boxes that don't meet give a minimum above the maximum. Shape::Distance still reads every point
// as outside such a box.
Shape::Bounds Overlap(const Shape::Bounds& a, const Shape::Bounds& b) {
    return {std::max(a.minX, b.minX), std::max(a.minY, b.minY), std::min(a.maxX, b.maxX), std::min(a.maxY, b.maxY)};
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    float lengthSquared = Vec2::Dot(ba, ba);
    // h is the nearest point's position along the segment, clamped to its ends. From (0,0) to
    // (10,0), the point (13,4) gives 1.3, clamped to 1, so the distance is 5. A zero-length
    // segment acts as a point.
    float h = lengthSquared > 0.0f ? std::clamp(Vec2::Dot(pa, ba) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return (pa - ba * h).Length();
}

// Distance to an axis-aligned ellipse at the origin, good to a fraction of a pixel near the edge.
float EllipseDistance(Vec2 p, float rx, float ry) {
    // k0 is 1 on the edge, and k1 rescales it to pixels. With radii 4 and 2, the point (6,0) gives
    // k0 = 1.5 and k1 = 0.375, so the result is 2. Both radii must be positive.
    float k0 = Vec2{p.x / rx, p.y / ry}.Length();
    float k1 = Vec2{p.x / (rx * rx), p.y / (ry * ry)}.Length();
    // At the centre k0 and k1 are both zero, and the division below would yield NaN.
    if (k1 <= 0.0f) return -std::min(rx, ry);
    return k0 * (k0 - 1.0f) / k1;
}

}  // namespace

Shape Shape::Circle(Vec2 centre, float radius) {
    return Shape([centre, radius](Vec2 p) { return (p - centre).Length() - radius; },
                 Box(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius));
}

Shape Shape::Ellipse(Vec2 centre, float radiusX, float radiusY) {
    return Shape([centre, radiusX, radiusY](Vec2 p) { return EllipseDistance(p - centre, radiusX, radiusY); },
                 Box(centre.x - radiusX, centre.y - radiusY, centre.x + radiusX, centre.y + radiusY));
}

Shape Shape::RotatedEllipse(Vec2 centre, float radiusX, float radiusY, float radians) {
    // A square of the larger radius contains the ellipse at any angle.
    float reach = std::max(radiusX, radiusY);
    return Shape(
        [centre, radiusX, radiusY, radians](Vec2 p) {
            return EllipseDistance((p - centre).Rotated(-radians), radiusX, radiusY);
        },
        Box(centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach));
}

Shape Shape::RoundedBox(Vec2 minCorner, Vec2 maxCorner, float cornerRadius) {
    Vec2 centre = (minCorner + maxCorner) * 0.5f;
    Vec2 half = (maxCorner - minCorner) * 0.5f;
    // A radius above half the shorter side would turn the box inside out; a 40 by 10 box asked for
    // 8 gets 5.
    float r = std::min({cornerRadius, half.x, half.y});
    return Shape(
        [centre, half, r](Vec2 p) {
            float qx = std::fabs(p.x - centre.x) - half.x + r;
            float qy = std::fabs(p.y - centre.y) - half.y + r;
            float outside = Vec2{std::max(qx, 0.0f), std::max(qy, 0.0f)}.Length();
            // Outside the inner box the first term measures to its corner or side; inside, that
            // term is zero and the second supplies the negative depth.
            return outside + std::min(std::max(qx, qy), 0.0f) - r;
        },
        Box(minCorner.x, minCorner.y, maxCorner.x, maxCorner.y));
}

Shape Shape::Polygon(std::vector<Vec2> points) {
    Bounds bounds{kHuge, kHuge, -kHuge, -kHuge};
    // The inverted start box is replaced by the first vertex. This must run before the points are
    // moved into the closure.
    for (Vec2 v : points) bounds = Merge(bounds, Box(v.x, v.y, v.x, v.y));
    auto distance = [v = std::move(points)](Vec2 p) {
        if (v.empty()) return kHuge;
        float d = Vec2::Dot(p - v[0], p - v[0]);
        float sign = 1.0f;
        // j trails i and starts at the last vertex, so the closing edge is included.
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            Vec2 e = v[j] - v[i];
            Vec2 w = p - v[i];
            float lengthSquared = Vec2::Dot(e, e);
            float h = lengthSquared > 0.0f ? std::clamp(Vec2::Dot(w, e) / lengthSquared, 0.0f, 1.0f) : 0.0f;
            Vec2 b = w - e * h;
            d = std::min(d, Vec2::Dot(b, b));
            // Even-odd test: each edge crossed at p's height on one side of p flips the sign, so
            // winding direction doesn't matter. Pairing >= with < counts a vertex shared by two
            // edges once.
            bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
        }
        return sign * std::sqrt(d);
    };
    return Shape(distance, bounds);
}

Shape Shape::Capsule(Vec2 a, Vec2 b, float radius) {
    return Shape([a, b, radius](Vec2 p) { return SegmentDistance(p, a, b) - radius; },
                 Grow(Box(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)), radius));
}

Shape Shape::TaperedCapsule(Vec2 a, float ra, Vec2 b, float rb) {
    float reach = std::max(ra, rb);
    return Shape(
        [a, ra, b, rb](Vec2 p) {
            Vec2 pa = p - a, ba = b - a;
            float lengthSquared = Vec2::Dot(ba, ba);
            float h = lengthSquared > 0.0f ? std::clamp(Vec2::Dot(pa, ba) / lengthSquared, 0.0f, 1.0f) : 0.0f;
            // The radius is interpolated at the nearest axis point: from 2 to 6, halfway along, it
            // is 4.
            return (pa - ba * h).Length() - (ra + (rb - ra) * h);
        },
        Grow(Box(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)), reach));
}

Shape Shape::Star(Vec2 centre, float outer, float inner, float radians) {
    std::vector<Vec2> points;
    for (int i = 0; i < 10; ++i) {
        // Vertices are 36 degrees apart, starting straight up, with even ones at the tips.
        // Subtracting the sine below turns up into a smaller y.
        float angle = radians + std::numbers::pi_v<float> * (0.5f + static_cast<float>(i) / 5.0f);
        float r = (i % 2 == 0) ? outer : inner;
        points.push_back({centre.x + r * std::cos(angle), centre.y - r * std::sin(angle)});
    }
    return Polygon(std::move(points));
}

Shape Shape::HalfPlaneBelow(float y) {
    return Shape([y](Vec2 p) { return y - p.y; }, Box(-kHuge, y, kHuge, kHuge));
}

Shape Shape::HalfPlaneRightOf(float x) {
    return Shape([x](Vec2 p) { return x - p.x; }, Box(x, -kHuge, kHuge, kHuge));
}

Shape Shape::Union(const Shape& other) const {
    return Shape([a = *this, b = other](Vec2 p) { return std::min(a.Distance(p), b.Distance(p)); },
                 Merge(_bounds, other._bounds));
}

Shape Shape::Intersect(const Shape& other) const {
    return Shape([a = *this, b = other](Vec2 p) { return std::max(a.Distance(p), b.Distance(p)); },
                 Overlap(_bounds, other._bounds));
}

Shape Shape::Subtract(const Shape& other) const {
    // Negating b swaps its inside and outside. Cutting never enlarges a, so its box still holds.
    return Shape([a = *this, b = other](Vec2 p) { return std::max(a.Distance(p), -b.Distance(p)); }, _bounds);
}

Shape Shape::Offset(float pixels) const {
    // Shrinking keeps the old box, which is loose but still encloses the result.
    return Shape([a = *this, pixels](Vec2 p) { return a.Distance(p) - pixels; }, Grow(_bounds, std::max(pixels, 0.0f)));
}

Shape Shape::Outline(float width) const {
    float half = width * 0.5f;
    // With width 4, a distance of 3 becomes 1 and a distance of -2 becomes 0, so half the band
    // lies inside the old edge.
    return Shape([a = *this, half](Vec2 p) { return std::fabs(a.Distance(p)) - half; }, Grow(_bounds, half));
}

Shape Shape::Translated(Vec2 by) const {
    Bounds b{_bounds.minX + by.x, _bounds.minY + by.y, _bounds.maxX + by.x, _bounds.maxY + by.y};
    // The sample point moves back by the offset, which moves the shape forward.
    return Shape([a = *this, by](Vec2 p) { return a.Distance(p - by); }, b);
}

}  // namespace propwash::art
