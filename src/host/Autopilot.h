#pragma once

#include <functional>

namespace propwash::platform {

class Engine;
class Scene;

// The registry of the one pilot that can fly the player's plane by itself (headless demos, long
// flights in benchmarks). The flight registers its pilot, a function of the scene that answers
// "hold the climb input this frame?"; the headless driver and the window loop ask it before each
// frame while it is enabled. It knows nothing of planes. Main thread only.
class Autopilot {
public:
    // Replaces the pilot (an empty function removes it; the switch is then turned off).
    static void SetPilot(std::function<bool(Scene&)> pilot);
    static bool HasPilot();
    // Turning it on without a pilot is refused (stays off, logged): check HasPilot first.
    static void SetEnabled(bool enabled);
    static bool Enabled();
    // The pilot's decision for this frame; false (no climb) without a pilot.
    static bool Decide(Scene& scene);
    // While enabled: holds or releases Space on the engine's input by the pilot's decision, before the
    // frame that should see it. Returns whether it steered.
    static bool SteerBeforeFrame(Engine& engine);
};

}  // namespace propwash::platform
