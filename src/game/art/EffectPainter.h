#pragma once

#include "game/art/Canvas.h"

namespace propwash::art {

// Small pictures: the fire and smoke particles of a crash, the coin and the coupon icons.
class EffectPainter {
public:
    static Canvas FireParticle(int size);
    static Canvas SmokeParticle(int size);
    static Canvas Coin(int size);
    static Canvas Coupon(int width);
};

}  // namespace propwash::art
