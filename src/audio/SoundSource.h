#pragma once

#include "audio/AudioPlayback.h"
#include "engine/Component.h"

namespace propwash::platform {

// A sound on a game object: a clip played at a volume, once or in a loop, that can be paused,
// resumed, stopped and muted. Silent (with the same state) when there is no sound device. It
// stops when its component is disabled, its object deactivated, or it is destroyed; with
// playOnAwake it starts again whenever it is enabled.
class SoundSource : public Component {
public:
    explicit SoundSource(AudioDevice& device = AudioDevice::Shared());

    void SetClip(AudioClipPtr clip) { _playback.SetClip(std::move(clip)); }
    const AudioClipPtr& clip() const { return _playback.Clip(); }
    void SetVolume(float volume) { _playback.SetVolume(volume); }
    float volume() const { return _playback.Volume(); }
    void SetLoop(bool loop) { _playback.SetLoop(loop); }
    bool loop() const { return _playback.Loop(); }
    void SetMute(bool mute) { _playback.SetMute(mute); }
    bool mute() const { return _playback.Mute(); }
    void SetPlayOnAwake(bool play) { _playOnAwake = play; }
    bool playOnAwake() const { return _playOnAwake; }

    // Play restarts the clip from its beginning; Play on an inactive or disabled source is ignored.
    void Play();
    void Pause() { _playback.Pause(); }
    void UnPause() { _playback.UnPause(); }
    void Stop() { _playback.Stop(); }
    bool isPlaying() const { return _playback.IsPlaying(); }
    bool isPaused() const { return _playback.IsPaused(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioPlayback _playback;
    bool _playOnAwake = false;
};

}  // namespace propwash::platform
