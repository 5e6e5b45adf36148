#pragma once

namespace propwash::platform {

// How many canvas pixels a page draws per CSS pixel: between 1 and the device's pixel ratio, chosen
// from the measured frame rate so that play stays smooth where filling every device pixel costs
// too much (a phone at ratio 3 drawing in software or on a weak GPU).
//
// The policy: start at kStartRatio (or the device's ratio, if lower) and, after kWarmUpSeconds, judge
// the frame rate over windows of at least kWindowSeconds and kWindowFrames. kSlowWindowsBeforeDown
// windows in a row below kSlowShare of the target rate (one alone, below half of it, which then steps
// twice) step down by kStep and mark that ratio as too slow for kCeilingSeconds; kWindowsBeforeUp
// windows in a row at kFastShare of the target or better step up by kStep, never onto a ratio still
// marked too slow. After a change the frames of kSettleSeconds are not judged (the canvas is made
// again). Up is slow and down is fast, and the ceiling keeps it from swinging between two ratios. A
// pinned ratio holds whatever the frame rate.
class PixelRatioGovernor {
public:
    static constexpr float kStep = 0.25f;
    static constexpr float kStartRatio = 2.0f;
    static constexpr double kWarmUpSeconds = 2.0;
    static constexpr double kWindowSeconds = 0.5;
    static constexpr int kWindowFrames = 10;
    static constexpr double kSettleSeconds = 0.25;
    static constexpr double kLongestCountedFrame = 0.25;  // longer: the page was away, not slow
    static constexpr double kSlowShare = 0.85;
    static constexpr double kFastShare = 0.95;
    static constexpr int kWindowsBeforeUp = 4;
    static constexpr int kSlowWindowsBeforeDown = 2;  // one hiccup (a collection, a new texture) is no trend
    static constexpr double kCeilingSeconds = 20.0;
    static constexpr int kHighestTargetRate = 60;  // a faster display is not owed more than 60 fps

    explicit PixelRatioGovernor(float deviceRatio);

    // One game frame that took `seconds` of real time, at that target frame rate (999: unpaced).
    // True when ratio() changed.
    bool OnFrame(double seconds, int targetFrameRate);
    float ratio() const { return _ratio; }
    float deviceRatio() const { return _deviceRatio; }
    // A ratio to hold (kept between 1 and the device's), or 0 to adapt again.
    void Pin(float ratio);

private:
    float Top() const { return _deviceRatio; }
    bool ChangeTo(float ratio);
    void Judge(double measuredFps, double target);
    void StartWindow();

    float _deviceRatio;
    float _ratio;
    float _pinned = 0.0f;
    double _runSeconds = 0.0;
    double _quietUntil = 0.0;  // no window is judged before this
    double _windowSeconds = 0.0;
    int _windowFrames = 0;
    int _fastWindows = 0;
    int _slowWindows = 0;
    float _tooSlowRatio = 0.0f;  // 0: none known
    double _tooSlowUntil = 0.0;
};

}  // namespace propwash::platform
