#pragma once

#include <algorithm>
#include <cmath>

namespace propwash::art {

// A point or direction in a canvas, in pixels (x right, y down) unless a painter says otherwise.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
    friend Vec2 operator*(float k, Vec2 a) { return {a.x * k, a.y * k}; }
    friend Vec2 operator/(Vec2 a, float k) { return {a.x / k, a.y / k}; }

    static float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
    float Length() const { return std::sqrt(x * x + y * y); }
    // Turned by `radians`, counter-clockwise on screen (y grows downwards).
    Vec2 Rotated(float radians) const {
        float c = std::cos(radians), s = std::sin(radians);
        return {x * c + y * s, -x * s + y * c};
    }
};

}  // namespace propwash::art
