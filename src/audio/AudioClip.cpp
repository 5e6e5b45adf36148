/*
 * Holds a sound's float samples and keeps one copy converted to the audio device's format. Samples
 * either arrive in the constructor or come from a synthesis function that Synthesise runs once,
 * whichever thread asks first. ChunkFor makes sure the samples exist, then reuses its chunk until
 * the device's generation changes. The chunk and its converted bytes are rebuilt and released
 * together, with no lock around them, unlike the synthesis.
 */
#include "audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "audio/AudioDevice.h"
#include "shared/Log.h"

namespace propwash::platform {

namespace {

// NaN needs its own test because std::clamp would return it unchanged.
void Clamp(std::vector<float>& samples) {
    for (float& sample : samples) sample = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : _name(std::move(name)), _samples(std::move(samples)), _sampleRate(sampleRate > 0 ? sampleRate : kDefaultSampleRate) {
    Clamp(_samples);
}

AudioClip::AudioClip(Deferred, std::string name, Synthesis synthesis, int sampleRate)
    : _name(std::move(name)),
      _synthesis(std::move(synthesis)),
      _sampleRate(sampleRate > 0 ? sampleRate : kDefaultSampleRate) {
    // With an empty synthesis there is nothing to wait for, so the clip counts as made, with no
    // samples.
    _synthesised.store(!_synthesis, std::memory_order_release);
}

std::shared_ptr<const AudioClip> AudioClip::OnFirstNeed(std::string name, Synthesis synthesis, int sampleRate) {
    return std::shared_ptr<const AudioClip>(new AudioClip(Deferred{}, std::move(name), std::move(synthesis), sampleRate));
}

AudioClip::~AudioClip() { ReleaseChunk(); }

void AudioClip::Synthesise() const {
    // The acquire load pairs with the release store below: a thread that sees true also sees the
    // finished samples and skips call_once. If the synthesis throws, call_once stays open and a
    // later call tries again.
    if (IsSynthesised()) return;
    std::call_once(_synthesisOnce, [this] {
        if (_synthesis) _samples = _synthesis();
        Clamp(_samples);
        // Dropping the function frees whatever it captured.
        _synthesis = nullptr;
        _synthesised.store(true, std::memory_order_release);
    });
}

const std::vector<float>& AudioClip::Samples() const {
    Synthesise();
    return _samples;
}

double AudioClip::LengthSeconds() const { return static_cast<double>(Samples().size()) / _sampleRate; }

void AudioClip::ReleaseChunk() const {
    // Mix_FreeChunk also silences every channel still playing this chunk, under the audio lock.
    if (_chunk) Mix_FreeChunk(_chunk);
    _chunk = nullptr;
    // The bytes go after the chunk, because the mixer may read them until Mix_FreeChunk returns.
    _converted.clear();
    _converted.shrink_to_fit();
}

Mix_Chunk* AudioClip::ChunkFor(const AudioDevice& device) const {
    // Nobody would hear it: a clip not made yet stays unmade.
    if (!device.IsOpen() || (!IsSynthesised() && !device.IsAudible())) return nullptr;
    Synthesise();
    if (_samples.empty()) return nullptr;
    if (_chunk && _chunkDeviceGeneration == device.Generation()) return _chunk;
    ReleaseChunk();
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, 1, _sampleRate, device.Format(),
                                                 static_cast<Uint8>(device.Channels()), device.Frequency());
    if (!stream) {
        Log::Warning("sound '" + _name + "' cannot be converted for the device: " + SDL_GetError());
        return nullptr;
    }
    int bytes = static_cast<int>(_samples.size() * sizeof(float));
    // The flush pushes out the samples the converter still holds back; without it the end of the
    // sound would be missing.
    bool converted = SDL_AudioStreamPut(stream, _samples.data(), bytes) == 0 && SDL_AudioStreamFlush(stream) == 0;
    if (converted) {
        _converted.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)));
        int got = SDL_AudioStreamGet(stream, _converted.data(), static_cast<int>(_converted.size()));
        converted = got > 0;
        _converted.resize(converted ? static_cast<std::size_t>(got) : 0);
    }
    SDL_FreeAudioStream(stream);
    if (!converted) {
        Log::Warning("sound '" + _name + "' cannot be converted for the device");
        return nullptr;
    }
    // The mixer does not copy these bytes: the chunk points into _converted, which must not be
    // resized or cleared while the chunk lives.
    _chunk = Mix_QuickLoad_RAW(_converted.data(), static_cast<Uint32>(_converted.size()));
    _chunkDeviceGeneration = device.Generation();
    return _chunk;
}

}  // namespace propwash::platform
