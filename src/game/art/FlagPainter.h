#pragma once

#include "game/art/Canvas.h"

namespace propwash::art {

// The seven nation flags of the menu, in the order of its nation table:
// 0 GER, 1 USA, 2 RUS, 3 BRI, 4 JAP, 5 CHE (China), 6 ITA. Rounded, with a light ripple.
class FlagPainter {
public:
    static constexpr int kFlagCount = 7;
    static Canvas Paint(int flagIndex, int width);
};

}  // namespace propwash::art
