/*
 * Paints a side view of a plane, nose to the right, from its PlaneSpec and returns it as a cropped
 * Canvas. Paint sets up a Job with the colours, fuselage profile, camouflage and random source,
 * and the painter for the plane's kind then calls the part painters from back to front. Parts are
 * given in plane lengths and turned into pixels by Layout, so the same code serves different
 * picture sizes. Solid parts are gathered in the Job's silhouette, which gets a dark rim at the
 * end, and the reach of the parts decides the crop. The order of the calls matters: later parts
 * cover earlier ones, some reuse values stored before, and the random draws follow one another.
 */
#include "game/art/PlanePainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "game/art/Insignia.h"
#include "game/art/Livery.h"

namespace propwash::art {

namespace {

using platform::Color;

constexpr float kPi = std::numbers::pi_v<float>;

float Smooth(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Deterministic per-plane variation (SplitMix64).
class Dice {
public:
    // The same seed gives the same sequence, so a plane looks alike each time it is painted.
    explicit Dice(int seed) : _state(0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(seed + 17)) {}
    float Next(float lo, float hi) {
        // Each call moves the state on, so adding, removing or reordering a draw changes the later
        // values and with them the look of existing planes.
        _state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = _state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 24 bits are kept because a float holds integers of that size exactly. The result
        // runs from 0 to 16777215 / 16777216, just short of 1.
        float unit = static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
        return lo + (hi - lo) * unit;
    }

private:
    std::uint64_t _state;
};

// Plane space: u runs from the tail (0) to the nose (1), v upwards, both in plane lengths.
struct Layout {
    float scale = 100.0f;  // pixels per plane length
    Vec2 origin;           // pixel position of u = 0, v = 0

    // Pixel rows grow downwards while v grows upwards, hence the subtraction. With scale 100 and
    // origin (35, 50), u = 1 and v = 0.1 land on pixel (135, 40). U and V undo this mapping.
    Vec2 P(float u, float v) const { return {origin.x + u * scale, origin.y - v * scale}; }
    float R(float r) const { return r * scale; }
    float U(Vec2 p) const { return (p.x - origin.x) / scale; }
    float V(Vec2 p) const { return (origin.y - p.y) / scale; }
};

// The fuselage's upper and lower edge along its length, through key points (Catmull-Rom).
class Profile {
public:
    // Keys must run from tail to nose with strictly rising u, and there must be at least two:
    // Interpolate divides by the gap between neighbours.
    struct Key {
        float u, top, bottom;
    };

    // Dividing by kSamples - 1 puts the first sample exactly on the tail and the last on the nose.
    // Tail and Nose read _keys, so the keys have to be in place before the tables are filled.
    explicit Profile(std::vector<Key> keys) : _keys(std::move(keys)) {
        for (std::size_t i = 0; i < kSamples; ++i) {
            float u = Tail() + (Nose() - Tail()) * static_cast<float>(i) / (kSamples - 1);
            _top[i] = Interpolate(u, true);
            _bottom[i] = Interpolate(u, false);
        }
    }

    float Top(float u) const { return Sample(_top, u); }
    float Bottom(float u) const { return Sample(_bottom, u); }
    // The ends need not be 0 and 1: the stubby jet starts at 0.12, and the fighter with the inline
    // engine ends at 0.945.
    float Tail() const { return _keys.front().u; }
    float Nose() const { return _keys.back().u; }
    float Centre(float u) const { return (Top(u) + Bottom(u)) * 0.5f; }
    const std::vector<Key>& Keys() const { return _keys; }

    // The body between `fromU` and `toU` and between the heights `lowT` and `highT`, given as
    // fractions of its depth (0 bottom, 1 top). The distance is measured across each edge, which
    // is exact enough for anti-aliasing and much cheaper than a many-sided polygon.
    Shape Band(const Layout& layout, float fromU, float toU, float lowT, float highT) const {
        // The shape's distance function reads this profile through the pointer, so the profile
        // must stay alive and in place for as long as the shape is used. The layout is copied
        // instead.
        const Profile* self = this;
        auto distance = [self, layout, fromU, toU, lowT, highT](Vec2 p) {
            float u = layout.U(p), v = layout.V(p);
            auto edge = [self, lowT, highT](float at, bool upper) {
                float bottom = self->Bottom(at), top = self->Top(at);
                return bottom + (top - bottom) * (upper ? highT : lowT);
            };
            // The slope is taken over 0.008 plane lengths, about four table steps on a full-length
            // body, which evens out the small kinks between samples. Stepping past an end is
            // harmless because Sample clamps.
            constexpr float kStep = 0.004f;
            // Past either end the edge heights of that end are used, and dEnds below cuts the
            // shape off there.
            float clamped = std::clamp(u, fromU, toU);
            float upper = edge(clamped, true), lower = edge(clamped, false);
            float upperSlope = (edge(clamped + kStep, true) - edge(clamped - kStep, true)) / (2.0f * kStep);
            float lowerSlope = (edge(clamped + kStep, false) - edge(clamped - kStep, false)) / (2.0f * kStep);
            // Dividing the vertical gap by this root gives the distance at right angles to the
            // edge. With a slope of 0.75 the root is 1.25, so a vertical gap of 0.05 counts as
            // 0.04.
            float dUpper = (v - upper) / std::sqrt(1.0f + upperSlope * upperSlope);
            float dLower = (lower - v) / std::sqrt(1.0f + lowerSlope * lowerSlope);
            float dEnds = std::max(fromU - u, u - toU);
            // The largest of the three is negative only where the point is inside all the limits.
            // Multiplying by the scale turns plane lengths into pixels.
            return std::max({dUpper, dLower, dEnds}) * layout.scale;
        };
        // The curve can swell slightly past its keys, so the box gets 0.01 plane lengths of room
        // above and below. The higher v becomes the smaller pixel row, which is why the top goes
        // into the first corner.
        float top = -1e9f, bottom = 1e9f;
        for (const Key& k : _keys) top = std::max(top, k.top), bottom = std::min(bottom, k.bottom);
        Vec2 a = layout.P(fromU, top + 0.01f), b = layout.P(toU, bottom - 0.01f);
        return Shape(distance, {a.x, a.y, b.x, b.y});
    }
    // The offset makes the body a little larger than the profile, so it also reaches slightly past
    // Tail() and Nose().
    Shape Body(const Layout& layout) const {
        return Band(layout, Tail(), Nose(), 0.0f, 1.0f).Offset(layout.R(0.004f));
    }

private:
    static constexpr std::size_t kSamples = 512;

    // The edges are painted per pixel, so they are read from a table filled once.
    float Sample(const std::array<float, kSamples>& table, float u) const {
        // A u beyond the ends is clamped and reads the height at that end, so callers may ask for
        // any u.
        float at = std::clamp((u - Tail()) / (Nose() - Tail()), 0.0f, 1.0f) * (kSamples - 1);
        // The cap keeps i + 1 inside the table. At the nose, at is 511, so i becomes 510 and t
        // becomes 1, which gives the last entry.
        std::size_t i = std::min(static_cast<std::size_t>(at), kSamples - 2);
        float t = at - static_cast<float>(i);
        return table[i] + (table[i + 1] - table[i]) * t;
    }

    // Used by the constructor to fill the tables; Top and Bottom read those instead of evaluating
    // the curve again.
    float Interpolate(float u, bool top) const {
        if (u <= _keys.front().u) return top ? _keys.front().top : _keys.front().bottom;
        if (u >= _keys.back().u) return top ? _keys.back().top : _keys.back().bottom;
        // Finds the segment whose right-hand key is the first at or beyond u. The size test stops
        // at the last segment, so i + 1 stays a valid key.
        std::size_t i = 0;
        while (i + 2 < _keys.size() && _keys[i + 1].u < u) ++i;
        auto value = [&](std::size_t k) { return top ? _keys[k].top : _keys[k].bottom; };
        // The first and last segments lack an outer neighbour, so the end key stands in for it.
        std::size_t i0 = i == 0 ? 0 : i - 1, i3 = std::min(i + 2, _keys.size() - 1);
        float t = (u - _keys[i].u) / (_keys[i + 1].u - _keys[i].u);
        float p0 = value(i0), p1 = value(i), p2 = value(i + 1), p3 = value(i3);
        float t2 = t * t, t3 = t2 * t;
        // The curve passes through p1 at t = 0 and p2 at t = 1, with the outer keys shaping the
        // bend. Halfway, the weights are -1/16, 9/16, 9/16 and -1/16: the usual bomber's top
        // heights 0.040, 0.050, 0.070 and 0.078 give about 0.060 at u = 0.19.
        return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                       (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
    }

    std::vector<Key> _keys;
    std::array<float, kSamples> _top{};
    std::array<float, kSamples> _bottom{};
};

// Each key is {u, top, bottom}, listed from tail to nose. A positive bottom at the tail, as on the
// bombers, makes the belly sweep up above the thrust line.
Profile UsualProfileFor(const PlaneSpec& plane) {
    switch (plane.kind) {
    case PlaneKind::Bomber:
        if (plane.artVariant == 1)
            return Profile({{0.0f, 0.040f, 0.018f}, {0.08f, 0.050f, 0.002f}, {0.30f, 0.068f, -0.040f},
                            {0.60f, 0.076f, -0.058f}, {0.84f, 0.070f, -0.056f}, {0.95f, 0.044f, -0.040f},
                            {1.0f, 0.012f, -0.012f}});
        return Profile({{0.0f, 0.040f, 0.018f}, {0.08f, 0.050f, 0.002f}, {0.30f, 0.070f, -0.044f},
                        {0.60f, 0.078f, -0.060f}, {0.86f, 0.072f, -0.058f}, {0.96f, 0.046f, -0.044f},
                        {1.0f, 0.016f, -0.020f}});
    case PlaneKind::Jet:
        if (plane.artVariant == 2)  // stubby rocket fighter
            return Profile({{0.12f, 0.030f, -0.030f}, {0.22f, 0.062f, -0.052f}, {0.50f, 0.084f, -0.066f},
                            {0.80f, 0.072f, -0.058f}, {0.95f, 0.040f, -0.034f}, {1.0f, 0.010f, -0.008f}});
        if (plane.artVariant == 1)  // engines under the wings, pointed nose
            return Profile({{0.0f, 0.026f, 0.004f}, {0.14f, 0.040f, -0.018f}, {0.45f, 0.060f, -0.046f},
                            {0.80f, 0.056f, -0.046f}, {0.95f, 0.034f, -0.028f}, {1.0f, 0.010f, -0.008f}});
        return Profile({{0.0f, 0.032f, -0.030f}, {0.10f, 0.040f, -0.036f}, {0.40f, 0.062f, -0.050f},
                        {0.75f, 0.060f, -0.048f}, {0.94f, 0.046f, -0.040f}, {1.0f, 0.040f, -0.034f}});
    case PlaneKind::Fighter:
        // Fighters are handled after the switch: variant 0 has the pointed nose, and any other
        // variant gets the blunt one.
        break;
    }
    if (plane.artVariant == 0)  // inline engine, pointed nose
        return Profile({{0.0f, 0.028f, 0.010f}, {0.10f, 0.036f, -0.006f}, {0.30f, 0.050f, -0.036f},
                        {0.48f, 0.062f, -0.054f}, {0.70f, 0.064f, -0.058f}, {0.86f, 0.056f, -0.052f},
                        {0.93f, 0.040f, -0.036f}, {0.945f, 0.032f, -0.028f}});
    return Profile({{0.0f, 0.026f, 0.008f}, {0.10f, 0.036f, -0.008f}, {0.32f, 0.058f, -0.042f},
                    {0.55f, 0.074f, -0.062f}, {0.80f, 0.076f, -0.066f}, {0.91f, 0.072f, -0.064f},
                    {0.935f, 0.064f, -0.058f}});
}

// The kind's usual fuselage made deeper or slimmer about its thrust line (v = 0).
Profile ProfileFor(const PlaneSpec& plane) {
    // The keys must be copied here, since the profile they come from is a temporary that is gone
    // after this statement.
    std::vector<Profile::Key> keys = UsualProfileFor(plane).Keys();
    // Only heights are scaled, so the stations along u stay put. A depth of 1.2 turns a top of
    // 0.078 into 0.0936 and a bottom of -0.060 into -0.072.
    for (Profile::Key& k : keys) k.top *= plane.shape.depth, k.bottom *= plane.shape.depth;
    // A new Profile is built because its edge tables are filled in the constructor and would not
    // follow a change of the keys.
    return Profile(std::move(keys));
}

// The roomy canvas a plane is painted on before it is trimmed, in plane lengths beyond u 0..1
// and about v = 0: room for a long flame, the tallest fin and the propeller disc of a stubby plane.
constexpr float kRoomLeft = 0.35f, kRoomRight = 0.2f, kRoomUp = 0.5f, kRoomDown = 0.5f;

// Camouflage amount 0..1 at a point of plane space, soft over about a pixel.
class Camouflage {
public:
    // `pixel` is the size of one pixel in plane lengths; it sets how soft the pattern's edges are.
    // The camouflage has its own Dice, so its draws do not disturb those that vary the plane's
    // parts.
    Camouflage(Livery::Pattern pattern, int seed, float pixel) : _pattern(pattern), _pixel(pixel) {
        Dice dice(seed * 7 + 3);
        for (float& p : _phase) p = dice.Next(0.0f, 2.0f * kPi);
        // Braces evaluate their items from left to right, so u is drawn before v for each spot.
        for (int i = 0; i < 26; ++i) _spots.push_back({dice.Next(0.0f, 1.0f), dice.Next(-0.08f, 0.22f)});
    }

    // 0 leaves the top colour and 1 gives the full camo colour. Mottle stops at 0.8, so some of
    // the top colour still shows through its spots.
    float Amount(float u, float v) const {
        switch (_pattern) {
        case Livery::Pattern::Plain: return 0.0f;
        case Livery::Pattern::Disruptive: {
            // Waves running at different slants are added so that the patches come out irregular,
            // and the random phases move them from plane to plane.
            float f = std::sin(u * 15.0f + _phase[0]) * std::sin(v * 40.0f + u * 9.0f + _phase[1]) +
                      0.55f * std::sin(u * 31.0f - v * 22.0f + _phase[2]);
            return Smooth(0.1f - Soft(60.0f), 0.1f + Soft(60.0f), f);
        }
        case Livery::Pattern::Mottle: {
            // Higher frequencies than in the disruptive pattern make smaller blotches, and the
            // higher threshold of 0.55 keeps them apart.
            float f = std::sin(u * 70.0f + _phase[0]) * std::sin(v * 90.0f + _phase[1]) +
                      0.6f * std::sin(u * 53.0f + v * 61.0f + _phase[2]);
            return 0.8f * Smooth(0.55f - Soft(160.0f), 0.55f + Soft(160.0f), f);
        }
        case Livery::Pattern::Rings: {
            float best = 1.0f;
            // Measures how far the point is from the nearest ring's centre line, a circle of
            // radius 0.016. Stretching v by 1.2 makes the rings slightly flatter than they are
            // wide.
            for (Vec2 s : _spots) best = std::min(best, std::fabs(Vec2{u - s.x, (v - s.y) * 1.2f}.Length() - 0.016f));
            // The line is 0.006 plane lengths to each side of the circle, with an edge one pixel
            // soft.
            return 1.0f - Smooth(0.006f - _pixel * 0.5f, 0.006f + _pixel * 0.5f, best);
        }
        }
        return 0.0f;
    }

private:
    // Half the width of a soft edge for a field whose slope is about `slope` per plane length.
    float Soft(float slope) const { return std::max(0.02f, _pixel * slope * 0.5f); }

    Livery::Pattern _pattern;
    float _pixel;
    float _phase[3] = {};
    std::vector<Vec2> _spots;
};

// `t` is the height on a rounded part, 0 at the bottom and 1 at the top. Shade rises from 0.66 to
// 1.08, and a narrow white sheen peaks at t = 0.8 with 26 percent white. At t = 0.5 the sheen has
// practically vanished.
Color Lit(Color base, float t) {
    float shade = 0.66f + 0.42f * t;
    float highlight = 0.26f * std::exp(-((t - 0.8f) / 0.09f) * ((t - 0.8f) / 0.09f));
    Color c = Canvas::Shade(base, shade);
    return Canvas::Mix(c, Color{1.0f, 1.0f, 1.0f, 1.0f}, highlight);
}

// Everything one plane painting needs, shared by the part painters below.
struct Job {
    // The plane and the canvas are held by reference, so both must outlive the Job.
    const PlaneSpec& plane;
    Livery livery;
    Layout layout;
    Profile profile;
    Camouflage camo;
    Canvas& canvas;
    float pixel;  // one pixel in plane lengths
    Dice dice;
    // The solid parts joined so far. Paint draws the dark rim around it once the parts are done.
    Shape silhouette;
    // Fin sets this and Tailplane reads it, so Fin has to run first.
    float finHeight = 1.0f;  // the fin's height as painted, for the parts set on it

    // Starts inside out, so the first shape passed to Reach replaces all four sides.
    Shape::Bounds reach{1e9f, 1e9f, -1e9f, -1e9f};  // pixels the painted parts reach

    void AddToSilhouette(const Shape& shape) {
        // Until a part has been added the silhouette has no width, and the first shape then takes
        // its place instead of being joined to it.
        silhouette = silhouette.GetBounds().maxX > silhouette.GetBounds().minX ? silhouette.Union(shape) : shape;
        Reach(shape);
    }
    // Parts that are not solid (the propeller disc, the flame) still belong in the picture.
    void Reach(const Shape& shape) {
        const Shape::Bounds& b = shape.GetBounds();
        reach = {std::min(reach.minX, b.minX), std::min(reach.minY, b.minY), std::max(reach.maxX, b.maxX),
                 std::max(reach.maxY, b.maxY)};
    }

    // Upper-surface colour with camouflage at a point, before lighting.
    Color Surface(float u, float v) const {
        return Canvas::Mix(livery.top, livery.camo, camo.Amount(u, v));
    }

    Color BodyAt(Vec2 p) const {
        float u = layout.U(p), v = layout.V(p);
        float top = profile.Top(u), bottom = profile.Bottom(u);
        // The floor keeps the division below valid where the body has no depth.
        float depth = std::max(top - bottom, 1e-4f);
        float t = std::clamp((v - bottom) / depth, 0.0f, 1.0f);
        // The underside colour gives way to the upper one from 36 percent of the depth upwards.
        // The blend covers at least 1.5 pixels: with a pixel of 0.005 and a depth of 0.12 it runs
        // from 0.36 to 0.4225.
        float upper = Smooth(0.36f, 0.36f + std::max(0.04f, pixel * 1.5f / depth), t);
        Color c = Canvas::Mix(livery.under, Surface(u, v), upper);
        return Lit(c, t);
    }
};

Color Glass(Vec2 p, const Layout& layout, Vec2 centre, float height) {
    // Runs from -1 at the bottom of the glass to 1 at its top, given that `height` is half the
    // glass's height.
    float t = std::clamp((layout.V(p) - (centre.y)) / height, -1.0f, 1.0f);
    Color deep = Canvas::Rgb(46, 74, 104);
    Color sky = Canvas::Rgb(150, 200, 232);
    Color c = Canvas::Mix(deep, sky, 0.5f + 0.5f * t);
    // The glint is an upright streak slightly ahead of the centre, fading over about 1/40 of a
    // plane length to each side. The Smooth factor keeps it out of the lower half.
    float glint = std::exp(-std::pow((layout.U(p) - centre.x - 0.01f) * 40.0f, 2.0f)) * Smooth(0.1f, 0.7f, t);
    return Canvas::Mix(c, Color{1.0f, 1.0f, 1.0f, 1.0f}, 0.6f * glint);
}

// The callers paint canopies before the fuselage, which then covers the lower part of the ellipse.
void Canopy(Job& job, float u, float v, float rx, float ry, int frames) {
    const Layout& L = job.layout;
    Shape glass = Shape::Ellipse(L.P(u, v), L.R(rx), L.R(ry));
    Vec2 centre{u, v};
    job.canvas.Fill(glass.Offset(L.R(0.004f)), Canvas::Shade(job.livery.top, 0.45f));
    job.canvas.Fill(glass, [&L, centre, ry](Vec2 p) { return Glass(p, L, centre, ry); });
    for (int i = 1; i <= frames; ++i) {
        // Spaces the bars evenly: two frames with rx = 0.085 stand 0.028 behind and 0.028 ahead of
        // the centre.
        float x = u - rx + 2.0f * rx * static_cast<float>(i) / (frames + 1);
        // At least half a pixel of radius, so the bars do not vanish in small pictures. The top
        // leans slightly towards the tail.
        Shape bar = Shape::Capsule(L.P(x, v - ry), L.P(x - 0.008f, v + ry), std::max(0.5f, L.R(0.0035f)));
        job.canvas.Fill(bar.Intersect(glass), Canvas::Shade(job.livery.top, 0.5f));
    }
    job.AddToSilhouette(glass);
}

// The tail drawn: the data's shape, or for "usual" the kind's own (a rocket fighter has no tailplane).
TailShape TailOf(const PlaneSpec& plane) {
    // Part painters should ask this function and not read plane.shape.tail, or they would miss the
    // rocket fighter's missing tailplane.
    if (plane.shape.tail != TailShape::Usual) return plane.shape.tail;
    if (plane.kind == PlaneKind::Jet && plane.artVariant == 2) return TailShape::Tailless;
    return TailShape::Usual;
}

// Where the fin starts along the fuselage, and how much higher a deep fuselage lifts it.
float FinStart(const Job& job) { return job.profile.Tail() + (job.plane.kind == PlaneKind::Fighter ? 0.01f : 0.005f); }
float FinLift(const Job& job) {
    float top = job.profile.Top(FinStart(job) + 0.08f);
    // The top already includes the depth factor, so top / depth is the usual height and the rest
    // is the lift. A top of 0.05 at depth 1.25 gives 0.01; depth 1 gives 0, and a slimmer body
    // lowers the fin.
    return top * (1.0f - 1.0f / job.plane.shape.depth);
}

// The points are offsets from the fin's start. Only their height is scaled by `height`, so a
// taller fin keeps its length along the fuselage.
Shape FinPolygon(const Job& job, float height, std::vector<Vec2> uv) {
    const Layout& L = job.layout;
    float start = FinStart(job), lift = FinLift(job);
    std::vector<Vec2> points;
    for (Vec2 q : uv) points.push_back(L.P(start + q.x, lift + q.y * height));
    return Shape::Polygon(std::move(points)).Offset(L.R(0.006f));
}

// A twin tail's end-plate fin, straddling the tailplane at the tail's centre line.
Shape EndPlate(const Job& job, float height) {
    const Layout& L = job.layout;
    float u = FinStart(job) + 0.04f;
    // The centre sits above the tail's centre line, so more of the plate shows above it than
    // below: at height 1 it spans from -0.065 to 0.155. Fin and Tailplane both get the plate from
    // here, so the far and near ones match.
    return Shape::Ellipse(L.P(u, job.profile.Centre(u) + 0.045f * height), L.R(0.042f), L.R(0.11f * height));
}

Shape FinShape(const Job& job, float height) {
    const Layout& L = job.layout;
    const PlaneSpec& plane = job.plane;
    switch (TailOf(plane)) {
    case TailShape::Round: {
        float start = FinStart(job), lift = FinLift(job);
        // This low polygon joins the rounded fin to the fuselage, where the ellipse alone would
        // touch it too narrowly.
        Shape root = FinPolygon(job, height, {{0.0f, 0.015f}, {0.16f, 0.03f}, {0.1f, 0.06f}, {0.01f, 0.06f}});
        return root.Union(Shape::Ellipse(L.P(start + 0.06f, lift + 0.075f * height), L.R(0.066f), L.R(0.075f * height)));
    }
    case TailShape::Square:
        return FinPolygon(job, height, {{0.0f, 0.015f}, {-0.004f, 0.14f}, {0.075f, 0.15f}, {0.10f, 0.12f}, {0.16f, 0.03f}});
    case TailShape::Swept:
        return FinPolygon(job, height, {{0.0f, 0.02f}, {0.03f, 0.17f}, {0.085f, 0.18f}, {0.20f, 0.03f}});
    case TailShape::High:
        return FinPolygon(job, height, {{0.0f, 0.02f}, {0.065f, 0.22f}, {0.13f, 0.225f}, {0.24f, 0.03f}});
    case TailShape::Twin: return EndPlate(job, height);
    case TailShape::Tailless:
        return FinPolygon(job, height, {{0.0f, 0.02f}, {-0.03f, 0.17f}, {0.04f, 0.185f}, {0.23f, 0.05f}});
    // The usual fin depends on the kind and is chosen below. The rocket fighter does not get that
    // far, because TailOf has already turned its usual tail into Tailless.
    case TailShape::Usual: break;
    }
    if (plane.kind == PlaneKind::Jet)
        return FinPolygon(job, height, {{0.0f, 0.02f}, {0.025f, 0.17f}, {0.08f, 0.18f}, {0.195f, 0.03f}});
    if (plane.kind == PlaneKind::Bomber)
        return FinPolygon(job, height,
                          {{0.0f, 0.03f}, {-0.005f, 0.15f}, {0.025f, 0.195f}, {0.085f, 0.195f}, {0.115f, 0.15f}, {0.195f, 0.05f}});
    return FinPolygon(job, height,
                      {{0.0f, 0.015f}, {-0.006f, 0.10f}, {0.015f, 0.145f}, {0.06f, 0.155f}, {0.09f, 0.12f}, {0.15f, 0.03f}});
}

void PaintFin(Job& job, const Shape& fin, float dim) {
    Shape::Bounds box = fin.GetBounds();
    job.canvas.Fill(fin, [&job, box, dim](Vec2 p) {
        // 0 at the fin's foot and 1 at its tip, so the light passed to Lit rises from 0.45 to 0.8,
        // where its sheen peaks. The floor of one pixel guards the division for a tiny fin.
        float t = 1.0f - (p.y - box.minY) / std::max(box.maxY - box.minY, 1.0f);
        return Canvas::Shade(Lit(job.Surface(job.layout.U(p), job.layout.V(p)), 0.45f + 0.35f * t), dim);
    });
}

void Fin(Job& job) {
    const Layout& L = job.layout;
    // Varies the height by up to 7 percent either way. This is the first draw from job.dice in
    // each of the three plane painters, so a draw placed before it would change the fins.
    job.finHeight = job.plane.shape.finHeight * job.dice.Next(0.93f, 1.07f);
    float height = job.finHeight;
    Shape fin = FinShape(job, height);
    if (TailOf(job.plane) == TailShape::Twin) {
        // The far fin shows a little ahead and above; the near one is painted over the tailplane.
        Shape far = fin.Translated({L.R(0.03f), -L.R(0.012f)});
        PaintFin(job, far, 0.75f);
        job.AddToSilhouette(far);
        // Leaves without a hinge line or marking; Tailplane paints the near plate and its marking.
        return;
    }
    PaintFin(job, fin, 1.0f);
    // The rudder hinge line.
    Shape::Bounds box = fin.GetBounds();
    // The hinge line is drawn from near the thrust line upwards and clipped to the fin, so its
    // ends need not match the fin's outline.
    float hingeU = FinStart(job) + (job.plane.kind == PlaneKind::Jet ? 0.055f : 0.035f);
    if (TailOf(job.plane) != TailShape::Tailless)
        job.canvas.Fill(Shape::Capsule(L.P(hingeU, 0.02f), L.P(hingeU - 0.01f, 0.17f * height), std::max(0.4f, L.R(0.002f)))
                            .Intersect(fin), Canvas::WithAlpha(job.livery.outline, 0.45f));
    Insignia::PaintTail(job.canvas, job.plane.nation, fin, box);
    job.AddToSilhouette(fin);
}

// Must come after Fin, whose finHeight it uses, and after Fuselage, which would otherwise cover
// the root.
void Tailplane(Job& job) {
    const Layout& L = job.layout;
    const PlaneSpec& plane = job.plane;
    TailShape tail = TailOf(plane);
    if (tail == TailShape::Tailless) return;
    float start = FinStart(job);
    float u = start + (plane.kind == PlaneKind::Bomber ? 0.075f : 0.065f);
    float v = job.profile.Centre(u) + 0.004f;
    float rx = plane.kind == PlaneKind::Bomber ? 0.085f : 0.07f;
    if (tail == TailShape::High) {
        // A high tailplane sits near the fin's top, so it follows both the lift of a deep fuselage
        // and the fin's painted height.
        u = start + 0.125f, v = FinLift(job) + 0.19f * job.finHeight, rx = 0.062f;
    } else if (tail == TailShape::Usual && plane.kind == PlaneKind::Jet && plane.artVariant == 0) {
        // The jet with the nose intake carries its usual tailplane part-way up the fin, at a fixed
        // height instead of on the centre line.
        u = 0.11f, v = 0.095f, rx = 0.065f;
    }
    Shape tailplane = Shape::Ellipse(L.P(u, v), L.R(rx), L.R(0.012f));
    job.canvas.Fill(tailplane, [&job](Vec2 p) { return Lit(job.Surface(job.layout.U(p), job.layout.V(p)), 0.55f); });
    job.canvas.Fill(tailplane.Outline(std::max(0.8f, L.R(0.003f))), Canvas::WithAlpha(job.livery.outline, 0.5f));
    job.AddToSilhouette(tailplane);
    if (tail == TailShape::Twin) {
        // Painted after the tailplane so that the near plate covers its middle. Using the stored
        // height gives it the same size as the far plate.
        Shape plate = EndPlate(job, job.finHeight);
        PaintFin(job, plate, 1.0f);
        job.canvas.Fill(plate.Outline(std::max(0.8f, L.R(0.003f))), Canvas::WithAlpha(job.livery.outline, 0.5f));
        Insignia::PaintTail(job.canvas, plane.nation, plate, plate.GetBounds());
        job.AddToSilhouette(plate);
    }
}

// The near wing's outline, seen a little from below: the root along the fuselage, the tip below it.
struct WingPlan {
    float leading;    // the root's leading edge, u
    float rootChord;
    float tipChord;
    float span;       // how far below the root the tip shows
};

// The values follow WingPlan's order: leading edge, root chord, tip chord, span. They are the
// starting point that the plane's own wingAt then shifts along the fuselage.
WingPlan UsualWing(const PlaneSpec& plane) {
    switch (plane.kind) {
    case PlaneKind::Bomber: return {0.66f, 0.30f, 0.15f, 0.08f};
    case PlaneKind::Jet: return plane.artVariant == 2 ? WingPlan{0.64f, 0.36f, 0.12f, 0.12f} : WingPlan{0.66f, 0.25f, 0.075f, 0.09f};
    case PlaneKind::Fighter: break;
    }
    return {0.72f, 0.28f, 0.10f, 0.058f};
}

// The height of the wing root on the fuselage, where it meets it.
float WingRootV(const Job& job) {
    WingPlan plan = UsualWing(job.plane);
    // Measures the fuselage at the middle of the root chord. A usual fighter has 0.72 - 0.14 =
    // 0.58 when wingAt is 0.
    float u = plan.leading + job.plane.shape.wingAt - plan.rootChord * 0.5f;
    // The fraction of the body's depth, counted from the belly. Using a fraction keeps the root on
    // the fuselage when its depth changes.
    float across = job.plane.shape.wing == WingHeight::High ? 0.78f : job.plane.shape.wing == WingHeight::Mid ? 0.5f : 0.25f;
    return job.profile.Bottom(u) + (job.profile.Top(u) - job.profile.Bottom(u)) * across;
}

Shape WingShape(const Job& job) {
    const Layout& L = job.layout;
    WingPlan plan = UsualWing(job.plane);
    float leading = plan.leading + job.plane.shape.wingAt;
    float root = WingRootV(job);
    // The tip trails the root by the taper and, on a swept wing, by the sweep.
    float back = 0.06f + 0.23f * std::tan(job.plane.shape.sweep * kPi / 180.0f);
    // The corners go round the outline: leading root, leading tip, trailing tip, trailing root.
    // Another order would make the polygon cross itself.
    std::vector<Vec2> uv{{leading, root},
                         {leading - back, root - plan.span},
                         {leading - back - plan.tipChord, root - plan.span - 0.004f},
                         {leading - plan.rootChord, root - 0.01f}};
    std::vector<Vec2> points;
    for (Vec2 q : uv) points.push_back(L.P(q.x, q.y));
    return Shape::Polygon(std::move(points)).Offset(L.R(0.008f));
}

void Wing(Job& job) {
    const Layout& L = job.layout;
    Shape wing = WingShape(job);
    Shape::Bounds box = wing.GetBounds();
    job.canvas.Fill(wing, [&job, box](Vec2 p) {
        // Lighter along the leading edge, darker to the trailing edge and the tip.
        float across = (p.x - box.minX) / std::max(box.maxX - box.minX, 1.0f);
        float down = (p.y - box.minY) / std::max(box.maxY - box.minY, 1.0f);
        Color c = job.Surface(job.layout.U(p), job.layout.V(p));
        // The leading edge at the root gets 0.8, where Lit has its sheen, and the trailing edge at
        // the tip gets 0.1.
        return Lit(c, std::clamp(0.35f + 0.45f * across - 0.25f * down, 0.0f, 1.0f));
    });
    job.canvas.Fill(wing.Outline(std::max(0.8f, L.R(0.003f))), Canvas::WithAlpha(job.livery.outline, 0.55f));
    job.AddToSilhouette(wing);
}

void PropellerDisc(Job& job, Vec2 hub, float radius) {
    const Layout& L = job.layout;
    Vec2 c = L.P(hub.x, hub.y);
    // The disc is seen almost edge on, so its width is only 12 percent of its height.
    float rx = L.R(radius * 0.12f), ry = L.R(radius);
    Color grey{0.18f, 0.18f, 0.2f, 1.0f};
    // The spinning blades read as a faint disc, denser towards the tips where they sweep fastest.
    job.canvas.Fill(Shape::Ellipse(c, rx, ry), [c, ry, grey](Vec2 p) {
        // 0 at the hub and 1 at the tips, so the disc's alpha rises from 0.1 to 0.28.
        float d = std::fabs(p.y - c.y) / ry;
        return Canvas::WithAlpha(grey, 0.1f + 0.18f * d * d);
    }, 1.5f);
    // One blurred blade caught mid-turn, fading to its tips.
    job.canvas.Fill(Shape::RotatedEllipse(c, rx * 0.5f, ry * 0.95f, 0.08f), [c, ry, grey](Vec2 p) {
        float d = std::fabs(p.y - c.y) / ry;
        return Canvas::WithAlpha(grey, 0.4f * (1.0f - 0.6f * d));
    }, std::max(1.5f, rx * 0.3f));
    // Reach instead of AddToSilhouette: the see-through disc must fit in the picture but should
    // not get the dark rim of a solid part.
    job.Reach(Shape::Ellipse(c, rx, ry));
    job.canvas.Fill(Shape::Ellipse(c, rx, ry).Outline(std::max(0.8f, L.R(0.004f))),
                    Canvas::WithAlpha(Canvas::Rgb(236, 204, 70), 0.4f));
}

void Spinner(Job& job, float u, float v, float rx, float ry) {
    const Layout& L = job.layout;
    // Cuts away the back of the ellipse, leaving a rounded cone that starts 0.3 rx behind the
    // centre. The cut needs only a pixel column, so the v given to P does not matter.
    Shape cone = Shape::Ellipse(L.P(u, v), L.R(rx), L.R(ry)).Intersect(Shape::HalfPlaneRightOf(L.P(u - rx * 0.3f, 0).x));
    Color accent = job.livery.accent;
    job.canvas.Fill(cone, [&L, v, ry, accent](Vec2 p) {
        float t = std::clamp((L.V(p) - v) / ry * 0.5f + 0.5f, 0.0f, 1.0f);
        return Lit(accent, t);
    });
    job.AddToSilhouette(cone);
}

void Flame(Job& job, Vec2 nozzle, float radius, float length) {
    const Layout& L = job.layout;
    Vec2 start = L.P(nozzle.x, nozzle.y);
    // The tail is at the left, so the flame runs towards a smaller u.
    Vec2 end = L.P(nozzle.x - length, nozzle.y);
    job.canvas.Fill(Shape::Circle(start, L.R(radius * 2.2f)), Canvas::Rgb(255, 150, 40, 0.22f), L.R(radius * 2.0f));
    job.Reach(Shape::TaperedCapsule(start, L.R(radius), end, L.R(radius * 0.2f)));
    job.canvas.Fill(Shape::TaperedCapsule(start, L.R(radius), end, L.R(radius * 0.2f)),
                    [start, end](Vec2 p) {
                        // 0 at the nozzle and 1 at the flame's end, where the colour has turned
                        // from pale yellow to a mostly transparent orange. The floor of one pixel
                        // guards the division.
                        float t = std::clamp((start.x - p.x) / std::max(start.x - end.x, 1.0f), 0.0f, 1.0f);
                        return Canvas::Mix(Canvas::Rgb(255, 220, 120, 0.95f), Canvas::Rgb(255, 90, 20, 0.25f), t);
                    },
                    std::max(1.5f, L.R(0.01f)));
    // The bright core covers the first half of the flame and is painted last, on top of it.
    job.canvas.Fill(Shape::TaperedCapsule(start, L.R(radius * 0.55f), L.P(nozzle.x - length * 0.5f, nozzle.y),
                                          L.R(radius * 0.1f)),
                    Canvas::Rgb(255, 250, 220, 0.9f), 1.2f);
}

void Nozzle(Job& job, float u, float v, float ry) {
    const Layout& L = job.layout;
    Shape ring = Shape::Ellipse(L.P(u, v), L.R(ry * 0.35f), L.R(ry));
    job.canvas.Fill(ring, Canvas::Rgb(50, 48, 46));
    // The smaller, warmer ellipse goes over the dark one, which is left showing as the nozzle's
    // rim.
    job.canvas.Fill(Shape::Ellipse(L.P(u - 0.002f, v), L.R(ry * 0.22f), L.R(ry * 0.7f)), Canvas::Rgb(120, 60, 30));
}

// `fromU` is the rear end and `toU` the front, which is the thicker one. `far` darkens the body
// and leaves out the flame, for an engine on the other side of the plane.
void Nacelle(Job& job, float fromU, float toU, float v, float radius, bool jet, bool far) {
    const Layout& L = job.layout;
    Shape body = Shape::TaperedCapsule(L.P(fromU, v), L.R(radius * 0.75f), L.P(toU, v), L.R(radius));
    float dim = far ? 0.72f : 1.0f;
    job.canvas.Fill(body, [&job, v, radius, dim](Vec2 p) {
        // Height across the full diameter, 0 at the bottom and 1 at the top, which drives both the
        // change to the underside colour and the lighting.
        float t = std::clamp((job.layout.V(p) - (v - radius)) / (2.0f * radius), 0.0f, 1.0f);
        Color c = Canvas::Mix(job.livery.under, job.Surface(job.layout.U(p), job.layout.V(p)), Smooth(0.3f, 0.45f, t));
        return Canvas::Shade(Lit(c, t), dim);
    });
    job.canvas.Fill(body.Outline(std::max(0.8f, L.R(0.003f))), Canvas::WithAlpha(job.livery.outline, 0.6f));
    if (jet) {
        job.canvas.Fill(Shape::Ellipse(L.P(toU + radius * 0.1f, v), L.R(radius * 0.3f), L.R(radius * 0.8f)),
                        Canvas::Rgb(30, 30, 34));
        Nozzle(job, fromU - radius * 0.3f, v, radius * 0.55f);
        if (!far) Flame(job, {fromU - radius * 0.4f, v}, radius * 0.5f, 0.11f);
    } else {
        // The cowling covers the front of the body, and the spinner and propeller follow because
        // they stand in front of it.
        Shape cowl = Shape::TaperedCapsule(L.P(toU - 0.03f, v), L.R(radius), L.P(toU + 0.005f, v), L.R(radius * 0.85f));
        job.canvas.Fill(cowl, [&job, v, radius, dim](Vec2 p) {
            float t = std::clamp((job.layout.V(p) - (v - radius)) / (2.0f * radius), 0.0f, 1.0f);
            return Canvas::Shade(Lit(Canvas::Shade(job.livery.top, 0.8f), t), dim);
        });
        Spinner(job, toU + radius * 0.4f, v, radius * 0.55f, radius * 0.45f);
        PropellerDisc(job, {toU + radius * 0.75f, v}, 0.115f);
    }
    job.AddToSilhouette(body);
}

void Fuselage(Job& job) {
    const Layout& L = job.layout;
    Shape body = job.profile.Body(L);
    job.canvas.Fill(body, [&job](Vec2 p) { return job.BodyAt(p); });
    job.AddToSilhouette(body);
    Color line = Canvas::WithAlpha(job.livery.outline, 0.3f);
    float width = std::max(0.6f, L.R(0.0025f));
    // Panel lines: where the tail cone and the engine cowling join the fuselage.
    for (float u : {0.28f, job.plane.kind == PlaneKind::Fighter ? 0.80f : 0.74f}) {
        // Drawn much taller than the fuselage and clipped to it, so the line meets both edges at
        // whatever depth the plane has.
        job.canvas.Fill(Shape::Capsule(L.P(u, 0.2f), L.P(u - 0.004f, -0.2f), width).Intersect(body), line);
    }
    if (job.livery.fuselageBand) {
        float from = job.plane.kind == PlaneKind::Jet ? 0.2f : 0.15f;
        job.canvas.Fill(Shape::RoundedBox(L.P(from, 0.3f), L.P(from + 0.045f, -0.3f), 0.0f).Intersect(body),
                        [&job](Vec2 p) { return job.BodyAt(p); });
        // The accent is slightly transparent, so the light and shade of the body painted beneath
        // still show and the band looks round.
        job.canvas.Fill(Shape::RoundedBox(L.P(from, 0.3f), L.P(from + 0.045f, -0.3f), 0.0f).Intersect(body),
                        Canvas::WithAlpha(job.livery.accent, 0.85f));
    }
    if (job.livery.goldTrim) {
        // A strip 6 percent of the depth high around the middle, following the fuselage's curve.
        // It stops short of the tail and the nose.
        Shape trim = job.profile.Band(L, job.profile.Tail() + 0.1f, job.profile.Nose() - 0.08f, 0.47f, 0.53f);
        job.canvas.Fill(trim.Intersect(body), Canvas::Rgb(255, 214, 72, 0.95f));
    }
}

// The propeller keeps about its size on a short plane, so it is larger in plane lengths there.
float PropellerRadius(const PlaneSpec& plane) { return std::min(0.26f, 0.2f / std::sqrt(plane.shape.length)); }

void InlineNose(Job& job) {
    const Layout& L = job.layout;
    // Exhaust stubs along the cowling.
    for (int i = 0; i < 4; ++i) {
        // Four stubs, at u = 0.815, 0.837, 0.859 and 0.881. Their heights are scaled by the depth
        // to stay at the same place on the cowling.
        float u = 0.815f + 0.022f * static_cast<float>(i);
        float depth = job.plane.shape.depth;
        Shape stub = Shape::RoundedBox(L.P(u, 0.022f * depth), L.P(u + 0.014f, 0.010f * depth), L.R(0.003f));
        job.canvas.Fill(stub, Canvas::Rgb(48, 40, 36));
    }
    // Radiator scoop under the wing root.
    float rU = job.dice.Next(0.42f, 0.55f);
    // The centre lies just under the belly line, so the upper part of the ellipse overlaps the
    // fuselage and the scoop shows no gap.
    Shape scoop = Shape::Ellipse(L.P(rU, job.profile.Bottom(rU) - 0.004f), L.R(0.05f), L.R(0.014f));
    job.canvas.Fill(scoop, [&job](Vec2 p) { return Canvas::Shade(job.BodyAt(p), 0.8f); });
    job.AddToSilhouette(scoop);
    // This profile ends at u = 0.945. The spinner is cut at 0.955 - 0.3 * 0.05 = 0.94, just behind
    // that, so the two overlap.
    Spinner(job, 0.955f, job.profile.Centre(0.945f), 0.05f, 0.03f);
    PropellerDisc(job, {0.99f, job.profile.Centre(0.945f)}, PropellerRadius(job.plane));
}

void RadialNose(Job& job) {
    const Layout& L = job.layout;
    float nose = job.profile.Nose();
    float c = job.profile.Centre(nose);
    // Half the fuselage's depth at the nose. The ring, the opening and the lighting are sized from
    // it, so they follow a deeper or slimmer body.
    float h = (job.profile.Top(nose) - job.profile.Bottom(nose)) * 0.5f;
    Shape ring = Shape::RoundedBox(L.P(nose - 0.07f, c + h + 0.006f), L.P(nose + 0.005f, c - h - 0.006f), L.R(0.02f));
    Color cowl = job.plane.nation == "JAP" ? Canvas::Rgb(40, 40, 44) : job.livery.accent;
    // These nations take a shade of the top colour in place of the accent chosen above; the
    // remaining ones keep the line above's choice.
    if (job.plane.nation == "GER" || job.plane.nation == "USA" || job.plane.nation == "BRI") cowl = Canvas::Shade(job.livery.top, 0.85f);
    job.canvas.Fill(ring, [&L, c, h, cowl](Vec2 p) {
        float t = std::clamp((L.V(p) - (c - h)) / (2.0f * h), 0.0f, 1.0f);
        return Lit(cowl, t);
    });
    job.canvas.Fill(ring.Outline(std::max(0.8f, L.R(0.003f))), Canvas::WithAlpha(job.livery.outline, 0.6f));
    // The dark opening must come after the ring and before the spinner, which sits in the middle
    // of it.
    job.canvas.Fill(Shape::Ellipse(L.P(nose + 0.004f, c), L.R(0.012f), L.R(h * 0.85f)), Canvas::Rgb(38, 36, 34));
    job.AddToSilhouette(ring);
    Spinner(job, nose + 0.018f, c, 0.022f, 0.022f);
    PropellerDisc(job, {nose + 0.03f, c}, PropellerRadius(job.plane));
}

void BiplaneRigging(Job& job) {
    const Layout& L = job.layout;
    Color strut = Canvas::Shade(job.livery.top, 0.5f);
    // Strut thickness, with a floor in pixels so that the rigging stays visible in small pictures.
    float w = std::max(0.8f, L.R(0.005f));
    // Wheels under the nose on a fixed gear.
    job.canvas.Fill(Shape::Capsule(L.P(0.70f, -0.05f), L.P(0.73f, -0.15f), w), strut);
    job.canvas.Fill(Shape::Capsule(L.P(0.80f, -0.05f), L.P(0.74f, -0.15f), w), strut);
    Shape wheel = Shape::Circle(L.P(0.735f, -0.158f), L.R(0.032f));
    job.canvas.Fill(wheel, Canvas::Rgb(30, 30, 32));
    job.canvas.Fill(Shape::Circle(L.P(0.735f, -0.158f), L.R(0.013f)), Canvas::Rgb(150, 150, 150));
    job.canvas.Fill(Shape::Capsule(L.P(0.10f, 0.0f), L.P(0.085f, -0.03f), w * 0.8f), strut);
    // Interplane struts and the cabane, then the upper wing over them, clear of a deep fuselage.
    float up = (job.plane.shape.depth - 1.0f) * 0.075f;
    // These struts keep their lower ends, and only the tops rise with `up`. At depth 1.2 that is
    // 0.015.
    job.canvas.Fill(Shape::Capsule(L.P(0.62f, -0.05f), L.P(0.66f, 0.115f + up), w), strut);
    job.canvas.Fill(Shape::Capsule(L.P(0.50f, -0.05f), L.P(0.54f, 0.115f + up), w), strut);
    // The cabane stands on top of the fuselage, so both of its ends rise with the depth.
    job.canvas.Fill(Shape::Capsule(L.P(0.74f, 0.07f + up), L.P(0.72f, 0.115f + up), w), strut);
    Shape upper = Shape::RoundedBox(L.P(0.47f, 0.135f + up), L.P(0.83f, 0.112f + up), L.R(0.012f));
    job.canvas.Fill(upper, [&job](Vec2 p) { return Lit(job.Surface(job.layout.U(p), job.layout.V(p)), 0.7f); });
    job.canvas.Fill(upper.Outline(std::max(0.8f, L.R(0.003f))), Canvas::WithAlpha(job.livery.outline, 0.6f));
    // The thin struts are left out, so they get no dark rim of their own.
    job.AddToSilhouette(upper.Union(wheel));
}

void BomberGlazing(Job& job) {
    const Layout& L = job.layout;
    Shape body = job.profile.Body(L);
    if (job.plane.artVariant == 0) {
        // Cut from the same body shape that Fuselage filled, so the glass follows the nose
        // exactly. It has to be painted after Fuselage, which would cover it.
        Shape glass = body.Intersect(Shape::HalfPlaneRightOf(L.P(0.905f, 0).x));
        Vec2 centre{0.95f, job.profile.Centre(0.95f)};
        job.canvas.Fill(glass, [&L, centre](Vec2 p) { return Glass(p, L, centre, 0.05f); });
        Color frame = Canvas::Shade(job.livery.top, 0.5f);
        float w = std::max(0.5f, L.R(0.0025f));
        for (float u : {0.93f, 0.96f})
            job.canvas.Fill(Shape::Capsule(L.P(u, 0.2f), L.P(u, -0.2f), w).Intersect(glass), frame);
        job.canvas.Fill(Shape::Capsule(L.P(0.9f, centre.y), L.P(1.05f, centre.y), w).Intersect(glass), frame);
    }
}

// Fin and canopy come before the fuselage, which hides their lower parts. The marking, tailplane,
// wing and nose lie on top of it.
void PaintFighter(Job& job) {
    Fin(job);
    // The canopy moves by up to 0.02 either way, but its height is taken at u = 0.55, so the draw
    // does not raise or lower it.
    Canopy(job, 0.55f + job.dice.Next(-0.02f, 0.02f), job.profile.Top(0.55f) - 0.012f, 0.085f, 0.036f, 2);
    Fuselage(job);
    Insignia::PaintFuselage(job.canvas, job.plane.nation, job.layout.P(0.3f, job.profile.Centre(0.3f)),
                            job.layout.R(0.036f));
    Tailplane(job);
    Wing(job);
    if (job.plane.artVariant == 0) InlineNose(job);
    else RadialNose(job);
    // Last, so the rigging and the upper wing cover the fuselage and the lower wing.
    if (job.plane.artVariant == 2) BiplaneRigging(job);
}

// The far wing and engine, seen over the spine from a little above, so both engines show.
void FarWing(Job& job) {
    const Layout& L = job.layout;
    std::vector<Vec2> points;
    // It rises with a higher wing root, but less: it is seen over the spine either way.
    float shift = job.plane.shape.wingAt, lift = 0.35f * (WingRootV(job) + 0.025f);
    // The corners are meant for a wing root at v = -0.025, where the lift is 0. A root at 0.035
    // raises them by 0.35 * 0.06 = 0.021.
    for (Vec2 q : std::vector<Vec2>{{0.64f, 0.04f}, {0.61f, 0.122f}, {0.49f, 0.125f}, {0.38f, 0.04f}})
        points.push_back(L.P(q.x + shift, q.y + lift));
    Shape wing = Shape::Polygon(std::move(points)).Offset(L.R(0.006f));
    job.canvas.Fill(wing, [&job](Vec2 p) {
        return Canvas::Shade(Lit(job.Surface(job.layout.U(p), job.layout.V(p)), 0.5f), 0.78f);
    });
    job.canvas.Fill(wing.Outline(std::max(0.8f, L.R(0.003f))), Canvas::WithAlpha(job.livery.outline, 0.5f));
    job.AddToSilhouette(wing);
    // After the far wing, so that the engine covers it, and shifted and lifted with it to stay
    // attached.
    Nacelle(job, 0.55f + shift, 0.75f + shift, 0.1f + lift, 0.03f, false, true);
}

void PaintBomber(Job& job) {
    // The farthest part goes first, so the fin, turret, canopy and fuselage can all cover it.
    FarWing(job);
    Fin(job);
    Canopy(job, 0.55f, job.profile.Top(0.55f) - 0.01f, 0.04f, 0.026f, 1);  // dorsal turret
    Canopy(job, 0.80f, job.profile.Top(0.8f) - 0.012f, 0.075f, 0.03f, 2);
    Fuselage(job);
    BomberGlazing(job);
    Insignia::PaintFuselage(job.canvas, job.plane.nation, job.layout.P(0.27f, job.profile.Centre(0.27f)),
                            job.layout.R(0.034f));
    Tailplane(job);
    Wing(job);
    float shift = job.plane.shape.wingAt;
    // The near engine hangs just below the wing root and is painted over the wing. It sits a
    // little further back than the far one, which keeps both in view.
    Nacelle(job, 0.50f + shift, 0.72f + shift, WingRootV(job) - 0.033f, 0.036f, false, false);
}

void PaintJet(Job& job) {
    const PlaneSpec& plane = job.plane;
    const Layout& L = job.layout;
    Fin(job);
    float canopyU = plane.artVariant == 2 ? 0.74f : 0.73f;
    Canopy(job, canopyU, job.profile.Top(canopyU) - 0.01f, 0.07f, 0.034f, 1);
    float shift = plane.shape.wingAt;
    // The far engine is painted before the fuselage, so the body covers part of it. Its near twin
    // follows after the wing.
    if (plane.artVariant == 1) Nacelle(job, 0.44f + shift, 0.68f + shift, WingRootV(job) - 0.005f, 0.03f, true, true);
    Fuselage(job);
    Insignia::PaintFuselage(job.canvas, plane.nation, L.P(0.36f, job.profile.Centre(0.36f)), L.R(0.034f));
    Tailplane(job);
    float tail = job.profile.Tail();
    float centre = job.profile.Centre(tail);
    // Only variant 0 has the opening in the nose, sized to the full depth of the fuselage there.
    if (plane.artVariant == 0) {
        // Nose intake.
        float nose = job.profile.Nose();
        float h = (job.profile.Top(nose) - job.profile.Bottom(nose)) * 0.5f;
        job.canvas.Fill(Shape::Ellipse(L.P(nose, job.profile.Centre(nose)), L.R(0.012f), L.R(h)), Canvas::Rgb(28, 28, 32));
        job.canvas.Fill(Shape::Ellipse(L.P(nose, job.profile.Centre(nose)), L.R(0.012f), L.R(h)).Outline(1.0f),
                        Canvas::Shade(job.livery.top, 1.1f));
    }
    Wing(job);
    if (plane.artVariant == 1) {
        Nacelle(job, 0.40f + shift, 0.64f + shift, WingRootV(job) - 0.05f, 0.034f, true, false);
    } else {
        Nozzle(job, tail, centre, (job.profile.Top(tail) - job.profile.Bottom(tail)) * 0.45f);
        // Slightly smaller than the nozzle's 0.45, so the nozzle's dark rim stays visible around
        // the flame.
        float radius = (job.profile.Top(tail) - job.profile.Bottom(tail)) * 0.38f;
        Flame(job, {tail - 0.004f, centre}, radius, plane.artVariant == 2 ? 0.16f : 0.13f);
    }
}

// The picture cut down to what its parts reach. The box is measured from the shapes in plane
// lengths, not from the pixels, so a plane's flight and menu pictures keep the same world size.
Canvas TrimmedToReach(const Canvas& canvas, const Shape::Bounds& reach, float scale, float planeLength) {
    // Room for the rim and the soft edge: 0.025 world units, two and a half pixels of a flight picture.
    const float margin = 0.025f / planeLength;
    // Reach is in pixels, and dividing by the scale gives plane lengths, the unit of the margin.
    // Because margin * scale is 0.025 world units in pixels, the border is equally wide in the
    // world for long and short planes.
    float left = reach.minX / scale - margin, right = reach.maxX / scale + margin;
    float top = reach.minY / scale - margin, bottom = reach.maxY / scale + margin;
    // floor also rounds negative values down: -0.4 becomes -1, where the cast alone would give 0.
    int x = static_cast<int>(std::floor(left * scale)), y = static_cast<int>(std::floor(top * scale));
    return canvas.Cropped(x, y, static_cast<int>(std::ceil((right - left) * scale)),
                          static_cast<int>(std::ceil((bottom - top) * scale)));
}

}  // namespace

float PlanePainter::LengthOf(PlaneKind kind) {
    switch (kind) {
    case PlaneKind::Bomber: return kBomberLength;
    case PlaneKind::Jet: return kJetLength;
    case PlaneKind::Fighter: break;
    }
    return kFighterLength;
}

// A plane's own factor stretches the usual length of its kind. Paint and the trimming both depend
// on this value, so they must use this overload and not the one for a kind.
float PlanePainter::LengthOf(const PlaneSpec& plane) { return LengthOf(plane.kind) * plane.shape.length; }

Canvas PlanePainter::Paint(const PlaneSpec& plane, float pixelsPerUnit) {
    // Pixels per plane length, the unit that the whole painting is laid out in. A plane 2 units
    // long at 100 pixels per unit gets 200, a roomy canvas of about 310 by 200 pixels and its tail
    // at (70, 100).
    float scale = LengthOf(plane) * pixelsPerUnit;
    int width = static_cast<int>(std::ceil(scale * (1.0f + kRoomLeft + kRoomRight)));
    int height = static_cast<int>(std::ceil(scale * (kRoomUp + kRoomDown)));
    Canvas canvas(width, height);
    Layout layout{scale, {scale * kRoomLeft, scale * kRoomUp}};
    Livery livery = Livery::For(plane);
    float pixel = 1.0f / scale;
    // The values are matched to Job's fields by position, so a new field must not be put among
    // them without a change here. The fields after silhouette start with their defaults.
    Job job{plane, livery, layout, ProfileFor(plane), Camouflage(livery.pattern, plane.id, pixel), canvas, pixel,
            Dice(plane.id), Shape()};
    switch (plane.kind) {
    case PlaneKind::Fighter: PaintFighter(job); break;
    case PlaneKind::Bomber: PaintBomber(job); break;
    case PlaneKind::Jet: PaintJet(job); break;
    }
    // A dark rim just outside the solid parts keeps the plane readable against sky and clouds.
    float rim = std::max(1.0f, scale / 140.0f);
    // Has to wait until the parts are painted, when the silhouette is complete. Subtracting the
    // silhouette leaves a ring around it, so the rim does not darken the parts themselves.
    canvas.Fill(job.silhouette.Offset(rim).Subtract(job.silhouette), livery.outline);
    return TrimmedToReach(canvas, job.reach, scale, LengthOf(plane));
}

}  // namespace propwash::art
