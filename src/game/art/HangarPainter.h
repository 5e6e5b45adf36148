#pragma once

#include "game/art/Canvas.h"

namespace propwash::art {

// A hangar of the shop: an arched hut on a patch of grass with the nose of a plane in its open
// door and a rank sign over it. Coupon hangars are blue, the winter hangar is under snow.
class HangarPainter {
public:
    struct Style {
        int rankStripes = 0;   // stripes on the sign over the door (0..4)
        bool coupons = false;  // blue roof instead of olive
        bool winter = false;   // snow on the roof and the ground, a snowflake on the sign
    };

    static Style StyleFor(int hangarId);
    static Canvas Paint(const Style& style, int width);
};

}  // namespace propwash::art
