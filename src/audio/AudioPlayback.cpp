/*
 * Tracks one sound's state and keeps its own clock beside the device's voice. Play, Pause and
 * UnPause change the state even when the device gave no voice; IsPlaying then falls back on the
 * clock and the clip's length. The time played is the sum saved at the last pause plus the time
 * since _resumedAt.
 */
#include "audio/AudioPlayback.h"

#include <algorithm>
#include <cmath>

namespace propwash::platform {

AudioPlayback::AudioPlayback(AudioDevice& device) : _device(device) {}

AudioPlayback::~AudioPlayback() { Stop(); }

void AudioPlayback::SetClip(AudioClipPtr clip) {
    if (clip == _clip) return;
    Stop();
    _clip = std::move(clip);
}

void AudioPlayback::SetVolume(float volume) {
    // std::clamp would let NaN through, so it is turned into silence first.
    _volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    _device.SetVolume(_voice, EffectiveVolume());
}

void AudioPlayback::SetLoop(bool loop) { _loop = loop; }

void AudioPlayback::SetMute(bool mute) {
    _mute = mute;
    _device.SetVolume(_voice, EffectiveVolume());
}

void AudioPlayback::Play() {
    Stop();
    if (!_clip) return;
    _voice = _device.Play(*_clip, EffectiveVolume(), _loop);
    // Kept apart from _loop, which SetLoop may change while this playing goes on.
    _playingLoop = _loop;
    _state = State::Playing;
    _playedBeforePause = 0.0;
    _resumedAt = SteadyClock::now();
}

void AudioPlayback::Pause() {
    if (_state != State::Playing) return;
    // Must come before the state changes: once paused, PlayedSeconds returns just the saved sum.
    _playedBeforePause = PlayedSeconds();
    _device.Pause(_voice);
    _state = State::Paused;
}

void AudioPlayback::UnPause() {
    if (_state != State::Paused) return;
    _device.Resume(_voice);
    _resumedAt = SteadyClock::now();
    _state = State::Playing;
}

void AudioPlayback::Stop() {
    _device.Stop(_voice);
    _voice = {};
    _state = State::Stopped;
    _playedBeforePause = 0.0;
}

// After 2 s of playing, a pause, and 1.5 s since UnPause, this gives 3.5; the pause itself is not
// counted.
double AudioPlayback::PlayedSeconds() const {
    if (_state != State::Playing) return _playedBeforePause;
    return _playedBeforePause + std::chrono::duration<double>(SteadyClock::now() - _resumedAt).count();
}

bool AudioPlayback::IsPlaying() const {
    if (_state != State::Playing) return false;
    if (_voice.IsValid()) return _device.IsPlaying(_voice);
    // Silent: the clip "plays" for its length.
    return _playingLoop || (_clip && PlayedSeconds() < _clip->LengthSeconds());
}

}  // namespace propwash::platform
