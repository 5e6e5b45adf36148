#include "base/FrameTimer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "shared/Log.h"

namespace propwash::platform {
namespace {

// Sums of 1/60 s frames drift by a few ulps; a step is due when this close to whole.
constexpr double kStepTolerance = 1e-9;
constexpr float kMaxTimeScale = 100.0f;

}  // namespace

int FrameTimer::AdvanceFrame(double realDeltaSeconds) {
    if (!std::isfinite(realDeltaSeconds) || realDeltaSeconds < 0.0) realDeltaSeconds = 0.0;
    ++_frameCount;
    _unscaledDelta = realDeltaSeconds;
    _unscaledTime += realDeltaSeconds;
    _delta = std::min(realDeltaSeconds, kMaxFrameDelta) * static_cast<double>(_timeScale);
    _accumulator += _delta;

    int steps = 0;
    while (_accumulator + kStepTolerance >= kFixedStep && steps < kMaxStepsPerFrame) {
        _accumulator -= kFixedStep;
        ++steps;
    }
    // Capped: the surplus is dropped, so one slow frame does not make the next ones slow too, and game
    // time leaves it out as well: the score, the distance and the timed routines keep pace with the
    // movement the steps made.
    if (_accumulator + kStepTolerance >= kFixedStep) {
        _delta -= _accumulator;
        _accumulator = 0.0;
    }
    if (_accumulator < 0.0) _accumulator = 0.0;
    _time += _delta;
    return steps;
}

void FrameTimer::SetTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) {
        Log::Warning("Time scale " + std::to_string(scale) + " refused");
        return;
    }
    _timeScale = std::min(scale, kMaxTimeScale);
}

}  // namespace propwash::platform
