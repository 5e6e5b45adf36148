#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "game/art/Vec2.h"

namespace propwash::art {

// A filled 2D shape given by its signed distance in pixels (negative inside), with the box outside
// which it is known to be empty. Painters build pictures from these so every edge is anti-aliased.
class Shape {
public:
    // Pixels beyond a shape's box from where its own distance is not needed; must exceed every
    // offset plus half of every soft edge the painters use.
    static constexpr float kFarAway = 32.0f;

    struct Bounds {
        float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    };

    Shape() = default;
    Shape(std::function<float(Vec2)> distance, Bounds bounds)
        : _distance(std::move(distance)), _bounds(bounds) {}

    // Far outside its box a shape answers with the distance to the box, a lower bound that is
    // exact enough there (no fill reaches that far) and spares the full evaluation.
    float Distance(Vec2 p) const {
        float outside = std::max(std::max(_bounds.minX - p.x, p.x - _bounds.maxX),
                                 std::max(_bounds.minY - p.y, p.y - _bounds.maxY));
        if (outside > kFarAway || !_distance) return outside;
        return _distance(p);
    }
    const Bounds& GetBounds() const { return _bounds; }

    static Shape Circle(Vec2 centre, float radius);
    static Shape Ellipse(Vec2 centre, float radiusX, float radiusY);
    // An ellipse turned by `radians` (counter-clockwise on screen).
    static Shape RotatedEllipse(Vec2 centre, float radiusX, float radiusY, float radians);
    static Shape RoundedBox(Vec2 minCorner, Vec2 maxCorner, float cornerRadius);
    static Shape Polygon(std::vector<Vec2> points);
    // A stroke from a to b with round ends, `radius` thick on each side.
    static Shape Capsule(Vec2 a, Vec2 b, float radius);
    // A capsule whose radius changes from ra at a to rb at b.
    static Shape TaperedCapsule(Vec2 a, float ra, Vec2 b, float rb);
    // A five-pointed star, point up, `outer` to the tips and `inner` to the notches.
    static Shape Star(Vec2 centre, float outer, float inner, float radians = 0.0f);
    static Shape HalfPlaneBelow(float y);  // everything with a y greater than `y` (lower on screen)
    static Shape HalfPlaneRightOf(float x);

    Shape Union(const Shape& other) const;
    Shape Intersect(const Shape& other) const;
    Shape Subtract(const Shape& other) const;
    // Grown (positive) or shrunk (negative) by `pixels`; growing rounds corners.
    Shape Offset(float pixels) const;
    // The band of `width` pixels centred on the edge.
    Shape Outline(float width) const;
    Shape Translated(Vec2 by) const;

private:
    std::function<float(Vec2)> _distance;
    Bounds _bounds;
};

}  // namespace propwash::art
