#pragma once

namespace propwash {

// Keeps flight figures showable and saveable: a score, speed or coin sum that overflowed to an
// infinity stays at the largest float of its sign, and one that is not a number falls back.
class FiniteNumber {
public:
    static float Clamp(float value, float fallback = 0.0f);
    // a + b, clamped.
    static float Sum(float a, float b) { return Clamp(a + b, a); }
};

}  // namespace propwash
