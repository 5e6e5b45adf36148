#pragma once

#include <string_view>

#include "game/art/Canvas.h"

namespace propwash::art {

// National markings painted on planes: the fuselage roundel or star, and the tail markings.
class Insignia {
public:
    // The marking of `nation` centred on `centre`, `radius` pixels to its outer edge.
    static void PaintFuselage(Canvas& canvas, std::string_view nation, Vec2 centre, float radius);
    // Tail markings of `nation`, kept inside `fin`; `finBox` is the fin's extent in pixels.
    static void PaintTail(Canvas& canvas, std::string_view nation, const Shape& fin, const Shape::Bounds& finBox);

    static void RedStar(Canvas& canvas, Vec2 centre, float radius);
    static void WhiteSun(Canvas& canvas, Vec2 centre, float radius, platform::Color sky);
};

}  // namespace propwash::art
