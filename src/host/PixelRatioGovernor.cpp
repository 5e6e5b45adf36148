/*
 * Picks the pixel ratio to draw at from measured frame times. OnFrame gathers frames into a
 * window, and Judge compares a full window's rate with the target and steps the ratio down or up
 * through ChangeTo. Each change starts a quiet period whose frames are not judged, so that the
 * change itself does not count against the new ratio. While a ratio is pinned, nothing is judged.
 */
#include "host/PixelRatioGovernor.h"

#include <algorithm>
#include <cmath>

namespace propwash::platform {

PixelRatioGovernor::PixelRatioGovernor(float deviceRatio)
        : _deviceRatio(std::isfinite(deviceRatio) ? std::max(1.0f, deviceRatio) : 1.0f),
          _ratio(std::min(kStartRatio, _deviceRatio)),
          _quietUntil(kWarmUpSeconds) {}

void PixelRatioGovernor::Pin(float ratio) {
    // Zero, a negative number or NaN unpins; the ratio then stays where it is until a window moves
    // it.
    _pinned = ratio > 0.0f && std::isfinite(ratio) ? std::clamp(ratio, 1.0f, Top()) : 0.0f;
    if (_pinned > 0.0f) ChangeTo(_pinned);
    StartWindow();
    _fastWindows = 0;
    _slowWindows = 0;
}

bool PixelRatioGovernor::OnFrame(double seconds, int targetFrameRate) {
    if (!(seconds > 0.0)) return false;
    _runSeconds += seconds;
    if (_pinned > 0.0f) return false;
    // One very long frame would drag down the whole average, so the window starts afresh.
    if (seconds > kLongestCountedFrame) {
        StartWindow();
        return false;
    }
    if (_runSeconds < _quietUntil) return false;
    _windowSeconds += seconds;
    ++_windowFrames;
    if (_windowSeconds < kWindowSeconds || _windowFrames < kWindowFrames) return false;
    const double target = std::min(targetFrameRate > 0 ? targetFrameRate : kHighestTargetRate, kHighestTargetRate);
    const float before = _ratio;
    Judge(_windowFrames / _windowSeconds, target);
    StartWindow();
    return _ratio != before;
}

void PixelRatioGovernor::Judge(double measuredFps, double target) {
    // Summed frame times round a steady rate off in its last digits.
    const double fps = measuredFps * (1.0 + 1e-9);
    if (fps < kSlowShare * target) {
        _fastWindows = 0;
        // A slow window below half the target, such as 29 fps of 60, drops two steps at once
        // without waiting for another.
        const bool farTooSlow = fps < 0.5 * target;
        if (++_slowWindows < kSlowWindowsBeforeDown && !farTooSlow) return;
        _slowWindows = 0;
        _tooSlowRatio = _ratio;
        _tooSlowUntil = _runSeconds + kCeilingSeconds;
        ChangeTo(_ratio - (farTooSlow ? 2.0f : 1.0f) * kStep);
        return;
    }
    _slowWindows = 0;
    if (fps < kFastShare * target) {
        _fastWindows = 0;
        return;
    }
    if (++_fastWindows < kWindowsBeforeUp) return;
    _fastWindows = 0;
    const float up = std::min(_ratio + kStep, Top());
    // The ratio last found too slow, and those above it, are not tried again until kCeilingSeconds
    // have passed.
    const bool markedTooSlow = _tooSlowRatio > 0.0f && _runSeconds < _tooSlowUntil && up >= _tooSlowRatio;
    if (!markedTooSlow) ChangeTo(up);
}

bool PixelRatioGovernor::ChangeTo(float ratio) {
    ratio = std::clamp(ratio, 1.0f, Top());
    if (ratio == _ratio) return false;
    _ratio = ratio;
    _quietUntil = _runSeconds + kSettleSeconds;
    _slowWindows = 0;
    _fastWindows = 0;
    return true;
}

void PixelRatioGovernor::StartWindow() {
    _windowSeconds = 0.0;
    _windowFrames = 0;
}

}  // namespace propwash::platform
