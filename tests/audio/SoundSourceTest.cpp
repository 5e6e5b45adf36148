/*
 * Tests the sound source component inside a running engine: its playback calls, and how it follows
 * its object being hidden, shown or destroyed. The fixture opens a device on SDL's dummy driver
 * and gives one object a looping source, so a source that stops does so because of the test's step
 * and not because its clip ran out. Tests that need a second source add it on the same device,
 * which shows whether sources disturb each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "audio/AudioDevice.h"
#include "audio/SoundSource.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

using namespace propwash::platform;

namespace {

// 4410 samples are 0.1 seconds at the default rate, short enough to end during a test if it were
// not looped.
AudioClipPtr Hum() {
    std::vector<float> samples(4410);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.2f * std::sin(0.06f * static_cast<float>(i));
    return std::make_shared<AudioClip>("hum", std::move(samples));
}

// A scene object with a looping sound source, on a real (dummy) device so that channels are used.
class SoundSourceTest : public ::testing::Test {
protected:
    // The driver is chosen here because SetUp, which opens the device, runs after the constructor.
    SoundSourceTest() {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) _oldDriver = old;
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~SoundSourceTest() override {
        if (_oldDriver) ::setenv("SDL_AUDIODRIVER", _oldDriver->c_str(), 1); else ::unsetenv("SDL_AUDIODRIVER");
    }
    void SetUp() override {
        // ASSERT leaves SetUp at once, so no source is built on a device that did not open.
        ASSERT_TRUE(device.Open());
        object = engine.scene().CreateObject("Engine sound");
        source = object->AddComponent<SoundSource>(device);
        source->SetClip(Hum());
        source->SetLoop(true);
    }

    std::optional<std::string> _oldDriver;
    AudioDevice device;  // before the engine: sources stop their channels on it when destroyed
    Engine engine;
    GameObject* object = nullptr;
    SoundSource* source = nullptr;
};

}  // namespace

TEST_F(SoundSourceTest, PlaysPausesAndResumesAsTheFlightAsks) {
    source->Play();
    // A frame passes between Play and the check, so the source must also survive the engine's
    // update.
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(source->isPlaying());
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    source->SetMute(true);
    EXPECT_TRUE(source->mute());
    EXPECT_TRUE(source->isPlaying());
    // Volume is held to the range 0 to 1: 1.5 becomes 1 and -1 becomes 0.
    source->SetVolume(1.5f);
    EXPECT_EQ(source->volume(), 1.0f);
    source->SetVolume(-1.0f);
    EXPECT_EQ(source->volume(), 0.0f);
}

TEST_F(SoundSourceTest, StopsWhenItsObjectIsHiddenOrDestroyed) {
    source->Play();
    object->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    // The call is ignored, not remembered: after the object is shown again, the test has to call
    // Play once more.
    source->Play();  // an inactive source does not play
    EXPECT_FALSE(source->isPlaying());
    object->SetActive(true);
    source->Play();
    EXPECT_TRUE(source->isPlaying());

    // Another source on the same device keeps playing after this one is gone.
    GameObject* music = engine.scene().CreateObject("Music");
    auto* other = music->AddComponent<SoundSource>(device);
    other->SetClip(Hum());
    other->SetLoop(true);
    other->Play();
    // The frame that follows lets the destruction take place. After it, the fixture's object and
    // source pointers must not be used.
    Object::Destroy(object);
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(other->isPlaying());
    EXPECT_TRUE(device.IsOpen());
}

TEST_F(SoundSourceTest, PlayOnAwakeStartsWhenEnabled) {
    GameObject* music = engine.scene().CreateObject("Menu music");
    // Hidden before the source is added, so that clip, loop and flag are all set by the time the
    // source is first enabled.
    music->SetActive(false);
    auto* menuMusic = music->AddComponent<SoundSource>(device);
    menuMusic->SetClip(Hum());
    menuMusic->SetLoop(true);
    menuMusic->SetPlayOnAwake(true);
    // Setting the flag alone starts nothing; becoming active does.
    EXPECT_FALSE(menuMusic->isPlaying());
    music->SetActive(true);
    EXPECT_TRUE(menuMusic->isPlaying());
}
