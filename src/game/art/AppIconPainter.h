#pragma once

#include "game/art/Canvas.h"
#include "game/content/PlaneCatalogue.h"

namespace propwash::art {

// The game's icon, as a phone or a browser tab shows it: a plane from the catalogue over the
// flight's own sky and hills.
//  - Rounded: a rounded square with clear corners and the plane across most of it (favicon,
//    the manifest's "any" icons).
//  - FullBleed: the scenery to every edge, the plane inside the central circle of 80 % of the side
//    that a launcher's mask keeps whatever its shape (the manifest's "maskable" icon, and the
//    apple-touch-icon, whose corners the phone rounds itself).
class AppIconPainter {
public:
    enum class Style { Rounded, FullBleed };

    // The share of the side the plane spans, and the radius of the circle a mask keeps.
    static constexpr float kRoundedPlaneSpan = 0.86f;
    static constexpr float kSafeRadius = 0.40f;
    static constexpr float kCornerRadius = 0.18f;

    static Canvas Paint(const PlaneSpec& plane, int size, Style style);
    // The plane painted so that its picture is `width` pixels wide at most.
    static Canvas PlaneOfWidth(const PlaneSpec& plane, float width);
};

}  // namespace propwash::art
