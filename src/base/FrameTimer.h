#pragma once

namespace propwash::platform {

// The engine's clocks (Fix Your Timestep): game time advances by the clamped real delta times the
// time scale, real (unscaled) time by the real delta; whole fixed steps are taken from an
// accumulator of game time. A frame that would need more than the step cap advances game time only
// by what its steps simulate. Read through the Time facade.
class FrameTimer {
public:
    static constexpr double kFixedStep = 0.02;      // seconds of game time per physics step
    static constexpr double kMaxFrameDelta = 0.25;  // a frame never counts more real time than this
    static constexpr int kMaxStepsPerFrame = 8;     // beyond this a slow machine slows down

    // Advances the clocks by a frame of realDeltaSeconds (negative or not finite counts as 0);
    // returns the number of physics steps the frame runs.
    int AdvanceFrame(double realDeltaSeconds);

    float timeScale() const { return _timeScale; }
    void SetTimeScale(float scale);  // negative or not finite: refused with a log line

    double time() const { return _time; }                   // game seconds since the engine began
    double unscaledTime() const { return _unscaledTime; }   // real seconds since the engine began
    float deltaTime() const {  // the step inside a physics step
        return static_cast<float>(_inFixedStep ? kFixedStep : _delta);
    }
    float unscaledDeltaTime() const { return static_cast<float>(_unscaledDelta); }
    int frameCount() const { return _frameCount; }
    double fixedTime() const { return _fixedTime; }

    void SetInFixedStep(bool inStep) { _inFixedStep = inStep; }
    void AdvanceFixedTime() { _fixedTime += kFixedStep; }

private:
    float _timeScale = 1.0f;
    double _time = 0.0;
    double _unscaledTime = 0.0;
    double _delta = 0.0;
    double _unscaledDelta = 0.0;
    double _accumulator = 0.0;
    double _fixedTime = 0.0;
    int _frameCount = 0;
    bool _inFixedStep = false;
};

}  // namespace propwash::platform
