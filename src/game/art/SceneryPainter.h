#pragma once

#include "game/art/Canvas.h"

namespace propwash::art {

// The flight's scenery: the background tile (sky, far mountains, hills with trees, fields) whose
// left and right edges join without a seam, the clouds that drift over it and the rain streak.
class SceneryPainter {
public:
    static Canvas Background(float pixelsPerUnit, float widthUnits, float heightUnits);
    static Canvas Cloud(int variant, float pixelsPerUnit);
    static Canvas RainStreak(float pixelsPerUnit);
};

}  // namespace propwash::art
