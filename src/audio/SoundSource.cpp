/*
 * Ties a playback to its component's life: enabling may start it, disabling or destroying stops
 * it, and Play is refused with a warning while the component is inactive.
 */
#include "audio/SoundSource.h"

#include "shared/Log.h"

namespace propwash::platform {

SoundSource::SoundSource(AudioDevice& device) : _playback(device) {}

void SoundSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("sound source '" + name() + "' is not active; Play ignored");
        return;
    }
    _playback.Play();
}

void SoundSource::OnEnable() {
    if (_playOnAwake) _playback.Play();
}

void SoundSource::OnDisable() { _playback.Stop(); }

void SoundSource::OnDestroy() { _playback.Stop(); }

}  // namespace propwash::platform
