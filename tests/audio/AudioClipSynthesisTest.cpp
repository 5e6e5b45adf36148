// Clips made on first need: synthesised once when read or played where it can be heard, never for a
// device nobody hears.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioDevice.h"
#include "audio/AudioPlayback.h"

using namespace propwash::platform;

namespace {

// Selects SDL's dummy output while it lives and then restores the old setting. Make it before
// opening a device, as SDL reads the variable when its audio starts.
class DummyDriver {
public:
    DummyDriver() {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) _old = old;
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~DummyDriver() {
        if (_old) ::setenv("SDL_AUDIODRIVER", _old->c_str(), 1); else ::unsetenv("SDL_AUDIODRIVER");
    }

private:
    // Empty when the variable was not set, so that the destructor removes it instead of leaving an
    // empty value.
    std::optional<std::string> _old;
};

// A synthesis that counts its runs.
AudioClip::Synthesis Counted(std::atomic<int>& runs, std::vector<float> samples) {
    // The counter is held by reference and must outlive the clip; the samples are copied into the
    // function.
    return [&runs, samples] {
        ++runs;
        return samples;
    };
}

TEST(AudioClipSynthesis, RunsOnceOnFirstReadAndCleansItsSamples) {
    std::atomic<int> runs{0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const AudioClipPtr clip = AudioClip::OnFirstNeed("lazy", Counted(runs, {0.5f, 2.0f, nan, -3.0f}), 4);
    // Neither this question nor the name may start the synthesis, so both are checked before
    // anything needs samples.
    EXPECT_FALSE(clip->IsSynthesised());
    EXPECT_EQ(clip->Name(), "lazy");
    EXPECT_EQ(runs.load(), 0);
    // The length depends on the sample count, so this is the first need: 4 samples at rate 4 last
    // 1 second.
    EXPECT_DOUBLE_EQ(clip->LengthSeconds(), 1.0);
    EXPECT_TRUE(clip->IsSynthesised());
    // 2.0 and -3.0 are clamped to 1 and -1, and NaN becomes 0.
    EXPECT_EQ(clip->Samples(), (std::vector<float>{0.5f, 1.0f, 0.0f, -1.0f}));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(AudioClip("eager", std::vector<float>{0.1f}).IsSynthesised());
}

TEST(AudioClipSynthesis, ThreadsReadingAtOnceShareOneSynthesis) {
    std::atomic<int> runs{0};
    const AudioClipPtr clip = AudioClip::OnFirstNeed("shared", Counted(runs, std::vector<float>(44100, 0.25f)));
    std::vector<std::thread> readers;
    std::atomic<int> right{0};
    for (int i = 0; i < 8; ++i) {
        // Each thread adds 1 only if both size and content are right, so a reader seeing a
        // half-made clip would leave the sum below 8.
        readers.emplace_back([&] { right += clip->Samples().size() == 44100u && clip->Samples()[100] == 0.25f ? 1 : 0; });
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(right.load(), 8);
}

TEST(AudioClipSynthesis, ADeviceNobodyHearsPlaysItSilentlyWithoutMakingIt) {
    DummyDriver driver;
    AudioDevice device;
    ASSERT_TRUE(device.Open());
    // Open and audible are separate states: the dummy driver opens but reaches no ears.
    EXPECT_FALSE(device.IsAudible());
    std::atomic<int> runs{0};
    const AudioClipPtr clip = AudioClip::OnFirstNeed("music", Counted(runs, std::vector<float>(4410, 0.1f)));
    AudioPlayback playback(device);
    playback.SetClip(clip);
    playback.SetLoop(true);
    playback.Play();
    EXPECT_TRUE(playback.IsPlaying());
    EXPECT_EQ(runs.load(), 0);
    EXPECT_FALSE(clip->IsSynthesised());
    // Made already, it goes to the device as any clip does.
    clip->Samples();
    playback.Play();
    EXPECT_TRUE(playback.IsPlaying());
    // The one run comes from the direct Samples call; playing afterwards reuses its result.
    EXPECT_EQ(runs.load(), 1);
}

TEST(AudioClipSynthesis, AClosedDeviceIsNotAudible) {
    AudioDevice device;
    EXPECT_FALSE(device.IsAudible());
}

}  // namespace
