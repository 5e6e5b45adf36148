/*
 * Feeds simulated frame times to the governor and checks the canvas pixel ratio it settles on,
 * without waiting for real time to pass. Play turns a rate and a length of time into OnFrame
 * calls, and the tests read ratio() afterwards. The governor carries its state from one call to
 * the next, so the plays within a test build on each other and their order matters.
 */
#include "host/PixelRatioGovernor.h"

#include <gtest/gtest.h>

namespace propwash::platform::testing {
namespace {

using G = PixelRatioGovernor;

// Frames at a steady rate for that long; true when any of them changed the ratio.
bool Play(G& governor, double fps, double seconds, int target = 60) {
    bool changed = false;
    // Adding 0.5 rounds to the nearest whole frame: 0.3 s at 57 fps is 17.1, so 17 frames.
    const int frames = static_cast<int>(seconds * fps + 0.5);
    for (int i = 0; i < frames; ++i) changed |= governor.OnFrame(1.0 / fps, target);
    return changed;
}

TEST(PixelRatioGovernor, StartsAtTwoOrTheDevicesRatioAndKeepsBetweenOneAndIt) {
    EXPECT_FLOAT_EQ(G(3.0f).ratio(), 2.0f);
    EXPECT_FLOAT_EQ(G(1.5f).ratio(), 1.5f);
    EXPECT_FLOAT_EQ(G(0.5f).ratio(), 1.0f) << "never fewer canvas pixels than CSS pixels";
    G slow(3.0f);
    Play(slow, 10, 60);
    EXPECT_FLOAT_EQ(slow.ratio(), 1.0f);
    G fast(1.5f);
    Play(fast, 60, 60);
    EXPECT_FLOAT_EQ(fast.ratio(), 1.5f) << "never more than the device has";
}

TEST(PixelRatioGovernor, WaitsOutTheWarmUpThenStepsDownBelowTheSlowShare) {
    // 85 % of 60 is 51 fps: two windows just below it step down one step, at it nothing moves; below
    // half of it (30 fps) one window steps down two steps.
    struct Case {
        double fps;
        int windows;
        float after;
    };
    for (const Case& c : {Case{50.0, 1, 2.0f}, Case{50.0, 2, 2.0f - G::kStep}, Case{51.0, 4, 2.0f},
                          Case{29.0, 1, 2.0f - 2 * G::kStep}, Case{30.0, 1, 2.0f}, Case{30.0, 2, 2.0f - G::kStep}}) {
        SCOPED_TRACE(::testing::Message() << c.fps << " fps, " << c.windows << " windows");
        G governor(3.0f);
        EXPECT_FALSE(Play(governor, c.fps, G::kWarmUpSeconds - 0.05)) << "the first seconds are not judged";
        // Finishes the warm-up, then fills the windows; the extra 0.02 s keeps rounding to whole
        // frames from leaving the last window open.
        Play(governor, c.fps, 0.05 + c.windows * G::kWindowSeconds + 0.02);
        EXPECT_FLOAT_EQ(governor.ratio(), c.after);
    }
}

TEST(PixelRatioGovernor, OneSlowWindowBetweenFastOnesIsAHiccupNotATrend) {
    G governor(3.0f);
    Play(governor, 60, G::kWarmUpSeconds);
    for (int i = 0; i < 5; ++i) {
        // 45 fps is slow (under 51) but above the 30 that acts after a single window, and 55 is
        // too slow to count towards a step up, so the ratio holds only if slow windows must be
        // adjacent.
        Play(governor, 45, G::kWindowSeconds);
        Play(governor, 55, G::kWindowSeconds);
    }
    EXPECT_FLOAT_EQ(governor.ratio(), 2.0f);
}

TEST(PixelRatioGovernor, StepsUpAfterFastWindowsInARowButNotOntoARatioFoundTooSlow) {
    G governor(3.0f);
    Play(governor, 60, G::kWarmUpSeconds);
    // Four windows of 0.5 s at 57 fps (95 %) step up; 56 fps is not fast enough.
    G steady(3.0f);
    Play(steady, 56, 10);
    EXPECT_FLOAT_EQ(steady.ratio(), 2.0f);
    // Stops 0.1 s before the fourth window ends, so no step may come yet; the 0.3 s below
    // completes it.
    Play(governor, 57, G::kWindowsBeforeUp * G::kWindowSeconds - 0.1);
    EXPECT_FLOAT_EQ(governor.ratio(), 2.0f);
    Play(governor, 57, 0.3);
    EXPECT_FLOAT_EQ(governor.ratio(), 2.25f);

    Play(governor, 40, 1.3);  // too slow at 2.25: back to 2
    EXPECT_FLOAT_EQ(governor.ratio(), 2.0f);
    // Together with the 4 s below this runs 2 s past kCeilingSeconds, as long as four fast windows
    // take.
    Play(governor, 60, G::kCeilingSeconds - 2.0);
    EXPECT_FLOAT_EQ(governor.ratio(), 2.0f) << "2.25 is not tried again for a while";
    Play(governor, 60, 4.0);
    EXPECT_FLOAT_EQ(governor.ratio(), 2.25f) << "and then it is";
}

TEST(PixelRatioGovernor, AHalfTargetRateIsJudgedByItsOwnTargetAndLongGapsAreNotCounted) {
    G paced(3.0f);
    // Going from 2 to 3 takes four steps of 0.25, each after four windows of 0.5 s: about 8 s of
    // these 20.
    Play(paced, 30, 20, 30);
    EXPECT_FLOAT_EQ(paced.ratio(), 3.0f) << "30 fps is all a 30 fps game asks";
    G away(3.0f);
    Play(away, 60, 3);
    for (int i = 0; i < 20; ++i) away.OnFrame(G::kLongestCountedFrame + 0.01, 60);  // a page coming back
    EXPECT_FLOAT_EQ(away.ratio(), 2.0f);
}

TEST(PixelRatioGovernor, APinnedRatioHoldsWhateverTheFrameRate) {
    G governor(3.0f);
    governor.Pin(1.5f);
    EXPECT_FLOAT_EQ(governor.ratio(), 1.5f);
    Play(governor, 10, 10);
    EXPECT_FLOAT_EQ(governor.ratio(), 1.5f);
    governor.Pin(5.0f);
    EXPECT_FLOAT_EQ(governor.ratio(), 3.0f) << "kept to the device's";
    // Zero releases the pin.
    governor.Pin(0.0f);
    Play(governor, 10, 3);
    EXPECT_LT(governor.ratio(), 3.0f) << "unpinned, it adapts again";
}

}  // namespace
}  // namespace propwash::platform::testing
