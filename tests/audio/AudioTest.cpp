/*
 * Tests the audio device and playback on SDL's dummy driver and on devices that fail to open or
 * are kept silent. At the centre is ExpectPlaybackStates, one script of play, pause, loop and stop
 * that must give the same answers in each case, so callers need not ask whether there is sound.
 * The device tests create the driver override before the device, so it is in force when the device
 * opens and is undone only after the device is gone. Some checks wait in real time, because a
 * sound ends by itself only as time passes.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <thread>

#include "audio/AudioClip.h"
#include "audio/AudioDevice.h"
#include "audio/AudioPlayback.h"
#include "tests/support/LogCapture.h"

using namespace propwash::platform;

namespace {

// Sets SDL_AUDIODRIVER for one test and puts the old value back.
class AudioDriverOverride {
public:
    explicit AudioDriverOverride(const char* driver) {
        // Copied into a string at once, because the pointer from getenv may no longer hold after
        // setenv.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) _old = old;
        ::setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriverOverride() {
        if (_old) ::setenv("SDL_AUDIODRIVER", _old->c_str(), 1); else ::unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::optional<std::string> _old;
};

// The length sets the sample count: 0.05 seconds at 44100 samples a second is about 2205. The peak
// of 0.25 lies inside the range of -1 to 1, so the clip's cleaning leaves the tone as it is.
AudioClipPtr Tone(double seconds, double hertz = 440.0) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * AudioClip::kDefaultSampleRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.25f * static_cast<float>(std::sin(2 * M_PI * hertz * i / AudioClip::kDefaultSampleRate));
    }
    return std::make_shared<AudioClip>("tone", std::move(samples));
}

// Waits (real time, as the sound plays) until the playback stops; false after two seconds.
bool FinishesWithinTwoSeconds(const std::function<bool()>& isPlaying) {
    // Uses the steady clock, so a change of the system time cannot shorten or stretch the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (isPlaying()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The transitions a sound source goes through, checked the same way with and without sound.
void ExpectPlaybackStates(AudioDevice& device) {
    // Starts without a clip, to show that Play is harmless then and does not leave the source
    // waiting to start.
    AudioPlayback looping(device);
    EXPECT_FALSE(looping.IsPlaying());
    looping.Play();
    EXPECT_FALSE(looping.IsPlaying()) << "no clip, nothing plays";
    looping.SetClip(Tone(0.05));
    looping.SetLoop(true);
    looping.SetVolume(0.5f);
    looping.Play();
    EXPECT_TRUE(looping.IsPlaying());
    looping.UnPause();  // not paused: no change
    EXPECT_TRUE(looping.IsPlaying());
    looping.Pause();
    EXPECT_FALSE(looping.IsPlaying());
    EXPECT_TRUE(looping.IsPaused());
    looping.UnPause();
    EXPECT_TRUE(looping.IsPlaying());
    looping.SetMute(true);
    EXPECT_TRUE(looping.IsPlaying()) << "a muted source plays on silently";
    // 120 ms is more than twice the 50 ms clip, so only looping can explain that it still plays.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_TRUE(looping.IsPlaying()) << "a loop outlasts its clip";
    looping.Stop();
    EXPECT_FALSE(looping.IsPlaying());
    looping.UnPause();  // stopped, not paused: stays stopped
    EXPECT_FALSE(looping.IsPlaying());
    looping.Play();
    // The source is playing at this point, and the new clip must not start by itself: it takes
    // another Play.
    looping.SetClip(Tone(0.05, 880));  // another clip stops the old one
    EXPECT_FALSE(looping.IsPlaying());

    // A second source without looping, so that the end of the clip is what stops it. The wait is
    // generous compared with its 30 ms.
    AudioPlayback once(device);
    once.SetClip(Tone(0.03));
    once.Play();
    EXPECT_TRUE(once.IsPlaying());
    EXPECT_TRUE(FinishesWithinTwoSeconds([&] { return once.IsPlaying(); }));
    once.Play();  // plays again from the start
    EXPECT_TRUE(once.IsPlaying());
}

}  // namespace

TEST(AudioDevice, AFailedOpeningIsLoggedOnceAndTheGameStaysSilent) {
    // A name SDL does not know, which makes the opening fail on any machine.
    AudioDriverOverride driver("propwash-no-such-driver");
    LogCapture log;
    AudioDevice device;
    EXPECT_FALSE(device.Open());
    // A second try fails as quietly as it can: the count at the end of the test allows one log
    // line for both tries and the whole playback script.
    EXPECT_FALSE(device.Open());
    EXPECT_FALSE(device.IsOpen());
    // A device that is not open answers with an invalid voice instead of an error the caller must
    // handle.
    EXPECT_FALSE(device.Play(*Tone(0.01), 1.0f, false).IsValid());
    ExpectPlaybackStates(device);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(AudioDevice, PlaysPausesAndStopsOnARealDevice) {
    AudioDriverOverride driver("dummy");  // SDL's dummy output consumes sound in real time
    AudioDevice device;
    ASSERT_TRUE(device.Open());
    ExpectPlaybackStates(device);
    device.Close();
    EXPECT_FALSE(device.IsOpen());
}

TEST(AudioDevice, KeptSilentItNeverOpensNorStartsSdlAudio) {
    AudioDriverOverride driver("dummy");
    // Both orders matter: silencing a device before it opens must keep it closed, and silencing an
    // open one must close it.
    for (bool openedFirst : {false, true}) {
        AudioDevice device;
        if (openedFirst) ASSERT_TRUE(device.Open());
        device.KeepSilent();
        EXPECT_FALSE(device.Open());
        EXPECT_FALSE(device.IsOpen());
        // Zero means that SDL's audio subsystem is not running at all, which is more than the
        // device merely reporting itself closed.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        EXPECT_FALSE(device.Play(*Tone(0.01), 1.0f, false).IsValid());
        ExpectPlaybackStates(device);
    }
}

TEST(AudioDevice, AFinishedSoundNeverStopsTheSoundThatTookItsChannel) {
    AudioDriverOverride driver("dummy");
    AudioDevice device;
    ASSERT_TRUE(device.Open());
    AudioPlayback shortSound(device);
    shortSound.SetClip(Tone(0.02));
    shortSound.Play();
    // The short sound must have ended by itself first, so that its channel is free while its
    // playback still remembers having used it.
    ASSERT_TRUE(FinishesWithinTwoSeconds([&] { return shortSound.IsPlaying(); }));
    AudioPlayback music(device);
    music.SetClip(Tone(0.05));
    music.SetLoop(true);
    music.Play();  // takes the first free channel: the one the short sound used
    // These calls come from the earlier user of the channel. If they acted on the channel number
    // alone, they would pause, stop or mute the music.
    shortSound.Pause();
    shortSound.Stop();
    shortSound.SetVolume(0);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_FALSE(shortSound.IsPlaying());
}

TEST(AudioDevice, DestroyingAClipSilencesItsChannels) {
    AudioDriverOverride driver("dummy");
    AudioDevice device;
    ASSERT_TRUE(device.Open());
    AudioClipPtr clip = Tone(0.05);
    // Looped, so that the voice cannot end by itself and make the last check pass for the wrong
    // reason.
    AudioDevice::Voice voice = device.Play(*clip, 1.0f, true);
    ASSERT_TRUE(voice.IsValid());
    EXPECT_TRUE(device.IsPlaying(voice));
    // Drops the test's only reference, which destroys the clip. The channel must stop then, since
    // its samples are gone.
    clip.reset();
    EXPECT_FALSE(device.IsPlaying(voice));
}

TEST(AudioClip, SamplesAreCleanedAndTimed) {
    // Four samples at rate 4 make the 1 second checked below; the values cover one in range, one
    // too high, one too low and one that is no number.
    AudioClip clip("c", {0.5f, 2.0f, -3.0f, NAN}, 4);
    EXPECT_EQ(clip.Samples(), (std::vector<float>{0.5f, 1.0f, -1.0f, 0.0f}));
    EXPECT_DOUBLE_EQ(clip.LengthSeconds(), 1.0);
    // No rate is given, so the default applies: 22050 samples in 0.5 seconds means 44100 a second.
    EXPECT_DOUBLE_EQ(AudioClip("d", std::vector<float>(22050)).LengthSeconds(), 0.5);
    // A negative rate falls back to the default, and an empty clip is accepted.
    EXPECT_EQ(AudioClip("e", {}, -5).SampleRate(), AudioClip::kDefaultSampleRate);
}
