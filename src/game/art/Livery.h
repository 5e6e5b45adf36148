#pragma once

#include "base/Color.h"
#include "game/content/PlaneCatalogue.h"

namespace propwash::art {

// The colours a plane is painted in: its nation's wartime scheme, white camouflage for winter planes.
struct Livery {
    enum class Pattern { Plain, Mottle, Disruptive, Rings };

    platform::Color top;        // upper surfaces
    platform::Color camo;       // second upper colour
    platform::Color under;      // lower surfaces
    platform::Color accent;     // spinner, nose ring, fuselage band
    platform::Color outline;    // silhouette edge
    Pattern pattern = Pattern::Plain;
    bool fuselageBand = false;  // a band of `accent` colour ahead of the tail
    bool goldTrim = false;      // legendary planes carry a thin gold line along the fuselage

    static Livery For(const PlaneSpec& plane);
};

}  // namespace propwash::art
