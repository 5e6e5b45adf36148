#include "base/FrameTimer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Log.h"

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
    _time += _delta;
    _accumulator += _delta;

    int steps = 0;
    while (_accumulator + kStepTolerance >= kFixedStep && steps < kMaxStepsPerFrame) {
        _accumulator -= kFixedStep;
        ++steps;
    }
    // Capped: drop the surplus, so one slow frame does not make the next ones slow too.
    if (_accumulator + kStepTolerance >= kFixedStep) _accumulator = std::fmod(_accumulator, kFixedStep);
    if (_accumulator < 0.0) _accumulator = 0.0;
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
