#pragma once

#include "game/art/Canvas.h"
#include "game/content/PlaneCatalogue.h"

namespace propwash::art {

// Paints one plane in side view, nose to the right: a fighter with a propeller disc, a bigger
// twin-engined bomber, or a jet with swept wings and a glowing exhaust, in its nation's livery.
// The same plane always comes out the same (details vary with the plane id, not with chance).
class PlanePainter {
public:
    // The kinds' usual lengths in world units from tail to nose; a plane's shape makes its own
    // shorter or longer (the picture adds what sticks out: propeller, flame, a small margin).
    static constexpr float kFighterLength = 1.6f;
    static constexpr float kBomberLength = 2.1f;
    static constexpr float kJetLength = 1.7f;

    static float LengthOf(PlaneKind kind);
    static float LengthOf(const PlaneSpec& plane);
    static Canvas Paint(const PlaneSpec& plane, float pixelsPerUnit);
};

}  // namespace propwash::art
