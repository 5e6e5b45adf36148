#pragma once

#include <vector>

namespace propwash {

namespace platform {
class Scene;
}

// A pilot for headless runs and long-flight benchmarks: each frame it looks at the opponents that
// will cross the player's line within the next moments, picks the height in the band that keeps
// the widest berth from them on the way there, and holds the climb input when that height lies
// above where the plane would stop. It reads the scene only; in any other scene it never climbs.
class FlightAutopilot {
public:
    struct Threat {
        float y;       // engine units
        float halfHeight;
        float tEnter;  // seconds until it first overlaps the player's plane along x
        float tExit;
    };
    struct PlaneState {
        float y;              // holder height, engine units
        float verticalSpeed;  // engine units per second
        float maxVerticalSpeed;
        float halfHeight;     // of the player's plane
    };

    static bool ShouldClimb(platform::Scene& scene);

    // The decision for a given picture of the sky (pure; for tests and the scene function).
    static bool Decide(const PlaneState& plane, const std::vector<Threat>& threats);
    // The height Decide steers to.
    static float ChooseTarget(const PlaneState& plane, const std::vector<Threat>& threats);

    static constexpr float kHorizon = 1.2f;  // seconds of look-ahead
};

}  // namespace propwash
