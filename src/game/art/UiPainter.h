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
    // The right half of a white disc `size` tall (flat side on the left): the round ends of a
    // slider's track and fill, tinted by the renderer and mirrored for the left end.
    static Canvas RoundCap(int size);
    // A slider's round thumb, white with a soft shadow and a ring, for tinting.
    static Canvas SliderThumb(int size);
    // What marks a tab over its button picture: a faint veil with a bar along the bottom. Tinted
    // white it lights the tab up and underlines it; tinted black it dims the tab, which stays in
    // its colours (not greyed out like a disabled control).
    static Canvas TabMark(int width, int height);
};

}  // namespace propwash::art
