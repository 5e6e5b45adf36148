#pragma once

namespace propwash::platform {

// The current Engine's clocks, as game code reads them. Without an Engine every value is neutral
// (0, a time scale of 1) and setting is ignored.
class Time {
public:
    // Game seconds of this frame (0 at time scale 0); inside FixedUpdate, the step (0.02).
    static float deltaTime();
    // Real seconds of this frame, not scaled.
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return 0.02f; }
    static float timeScale();
    // 0 pauses game time: no physics step runs and game-time routines stand still, Update still runs.
    static void SetTimeScale(float scale);
    static double time();          // game seconds since start
    static double unscaledTime();  // real seconds since start
    static int frameCount();       // frames begun so far
};

}  // namespace propwash::platform
