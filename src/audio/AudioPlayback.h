#pragma once

#include <chrono>

#include "audio/AudioClip.h"
#include "audio/AudioDevice.h"

namespace propwash::platform {

// The state of one sound source: which clip, how loud, looping or not, and whether it is playing,
// paused or stopped. Without a sound device it keeps the same state silently, and a clip that does
// not loop still finishes after its length in real time, so the game reads the same either way.
class AudioPlayback {
public:
    explicit AudioPlayback(AudioDevice& device = AudioDevice::Shared());
    ~AudioPlayback();  // stops its sound
    AudioPlayback(const AudioPlayback&) = delete;
    AudioPlayback& operator=(const AudioPlayback&) = delete;

    // A different clip stops what is playing.
    void SetClip(AudioClipPtr clip);
    const AudioClipPtr& Clip() const { return _clip; }
    void SetVolume(float volume);  // clamped to 0..1
    float Volume() const { return _volume; }
    void SetLoop(bool loop);       // applies from the next Play
    bool Loop() const { return _loop; }
    // A muted source keeps playing at volume 0.
    void SetMute(bool mute);
    bool Mute() const { return _mute; }

    void Play();     // from the start; nothing without a clip
    void Pause();    // only while playing
    void UnPause();  // only while paused
    void Stop();

    // Playing and neither paused nor finished.
    bool IsPlaying() const;
    bool IsPaused() const { return _state == State::Paused; }

private:
    enum class State { Stopped, Playing, Paused };
    using SteadyClock = std::chrono::steady_clock;

    float EffectiveVolume() const { return _mute ? 0.0f : _volume; }
    double PlayedSeconds() const;

    AudioDevice& _device;
    AudioClipPtr _clip;
    float _volume = 1.0f;
    bool _loop = false;
    bool _mute = false;
    State _state = State::Stopped;
    AudioDevice::Voice _voice;
    bool _playingLoop = false;               // loop flag of the current playing
    double _playedBeforePause = 0.0;         // seconds
    SteadyClock::time_point _resumedAt{};
};

}  // namespace propwash::platform
