#pragma once

#include <string>

namespace propwash::platform {

class Scene;

// What the player sees, as the one JSON line of the headless driver's `dump`:
// {"scene", "time", "labels", "images", "buttons", "sliders", "inputs"}. Every widget that is
// enabled on an object active in the hierarchy is listed, in hierarchy order, with its object path
// (ObjectPath). Labels keep their rich-text tags; colours are [r, g, b, a] in their shortest
// round-trip float form; a password input shows its dots, never its text. Buttons carry their hit
// box [x, y, width, height] (from the canvas's top-left, y down; the part inside their lists' views)
// and labels their font size, both in reference pixels times pixelsPerReference (the page passes CSS
// pixels per reference pixel). Reads only.
class SceneDump {
public:
    // timeSeconds: the unscaled time the game has run.
    static std::string Json(const Scene& scene, double timeSeconds, float pixelsPerReference = 1.0f);
};

}  // namespace propwash::platform
