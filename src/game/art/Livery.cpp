/*
 * Chooses a plane's paint colours and camouflage pattern from its nation, kind, art variant and
 * rarity. Livery::For asks Nation for a base scheme, which falls back to plain greys for a nation
 * code it does not list. It then swaps in white camouflage for winter planes and marks legendary
 * ones for gold trim. The schemes are built by Scheme, which derives the outline colour from the
 * two upper colours.
 */
#include "game/art/Livery.h"

#include "game/art/Canvas.h"

namespace propwash::art {

namespace {

using platform::Color;

// Leaves fuselageBand and goldTrim at their false defaults, so a caller that wants either must set
// it on the result.
Livery Scheme(Color top, Color camo, Color under, Color accent, Livery::Pattern pattern) {
    Livery livery;
    livery.top = top;
    livery.camo = camo;
    livery.under = under;
    livery.accent = accent;
    livery.outline = Canvas::Shade(Canvas::Mix(top, camo, 0.5f), 0.35f);
    // Set after the colour, because assigning outline as a whole replaces its alpha too.
    livery.outline.a = 0.9f;
    livery.pattern = pattern;
    return livery;
}

// The jet test comes first, so a jet stays aluminium whatever its artVariant. A bomber with
// artVariant 1 falls through to the last scheme.
Livery American(const PlaneSpec& plane) {
    if (plane.kind == PlaneKind::Jet)  // bare aluminium
        return Scheme(Canvas::Rgb(196, 201, 206), Canvas::Rgb(170, 176, 183), Canvas::Rgb(178, 184, 190),
                      Canvas::Rgb(40, 60, 120), Livery::Pattern::Plain);
    if (plane.kind == PlaneKind::Fighter && plane.artVariant == 1)  // the navy's radial fighters
        return Scheme(Canvas::Rgb(44, 62, 96), Canvas::Rgb(36, 52, 84), Canvas::Rgb(150, 165, 180),
                      Canvas::Rgb(230, 230, 230), Livery::Pattern::Plain);
    return Scheme(Canvas::Rgb(94, 92, 58), Canvas::Rgb(80, 80, 50), Canvas::Rgb(160, 162, 160),
                  Canvas::Rgb(200, 40, 40), Livery::Pattern::Plain);
}

Livery Nation(const PlaneSpec& plane) {
    const std::string& n = plane.nation;
    if (n == "RUS")
        return Scheme(Canvas::Rgb(78, 98, 58), Canvas::Rgb(52, 70, 42), Canvas::Rgb(140, 172, 196),
                      Canvas::Rgb(196, 32, 28), Livery::Pattern::Disruptive);
    if (n == "GER") {
        Livery l = Scheme(Canvas::Rgb(104, 110, 106), Canvas::Rgb(78, 82, 88), Canvas::Rgb(172, 188, 200),
                          Canvas::Rgb(232, 192, 40), Livery::Pattern::Mottle);
        l.fuselageBand = true;
        return l;
    }
    if (n == "USA") return American(plane);
    if (n == "BRI") {
        Livery l = Scheme(Canvas::Rgb(70, 84, 54), Canvas::Rgb(122, 104, 70), Canvas::Rgb(178, 190, 160),
                          Canvas::Rgb(178, 190, 160), Livery::Pattern::Disruptive);
        l.fuselageBand = true;
        return l;
    }
    if (n == "JAP")
        return Scheme(Canvas::Rgb(58, 82, 54), Canvas::Rgb(46, 66, 44), Canvas::Rgb(186, 184, 164),
                      Canvas::Rgb(214, 166, 40), Livery::Pattern::Plain);
    if (n == "CHE")
        return Scheme(Canvas::Rgb(96, 104, 76), Canvas::Rgb(74, 82, 60), Canvas::Rgb(170, 172, 168),
                      Canvas::Rgb(30, 60, 150), Livery::Pattern::Plain);
    if (n == "ITA") {
        Livery l = Scheme(Canvas::Rgb(196, 172, 116), Canvas::Rgb(86, 100, 62), Canvas::Rgb(176, 178, 172),
                          Canvas::Rgb(240, 240, 236), Livery::Pattern::Rings);
        l.fuselageBand = true;
        return l;
    }
    return Scheme(Canvas::Rgb(120, 120, 120), Canvas::Rgb(100, 100, 100), Canvas::Rgb(170, 170, 170),
                  Canvas::Rgb(200, 200, 200), Livery::Pattern::Plain);
}

}  // namespace

// The national livery is needed even for a winter plane, which keeps its accent colour and its
// fuselage band.
Livery Livery::For(const PlaneSpec& plane) {
    Livery livery = Nation(plane);
    if (plane.rarity == "winter") {
        Livery winter = Scheme(Canvas::Rgb(236, 240, 244), Canvas::Rgb(164, 172, 182), Canvas::Rgb(214, 222, 230),
                               livery.accent, Pattern::Disruptive);
        // Scheme switched the band off, so it has to be carried over by hand.
        winter.fuselageBand = livery.fuselageBand;
        winter.outline = Canvas::Rgb(70, 80, 96, 0.9f);
        livery = winter;
    }
    // Rarity holds a single value, so a winter plane does not get the trim.
    livery.goldTrim = plane.rarity == "legendary";
    return livery;
}

}  // namespace propwash::art
