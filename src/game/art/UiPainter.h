#pragma once

#include "game/art/Canvas.h"

namespace propwash::art {

// Backgrounds of the interface: the rounded result panel, the buttons and the plane list cards.
class UiPainter {
public:
    static Canvas Panel(int width, int height);
    // A rounded, raised button in `base` colour.
    static Canvas Button(int width, int height, platform::Color base);
    // A plane card with a glowing border in `border` colour.
    static Canvas PlaneFrame(int width, int height, platform::Color border);
};

}  // namespace propwash::art
