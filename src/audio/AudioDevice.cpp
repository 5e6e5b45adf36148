/*
 * Opens SDL's mixer once and plays clips on its fixed set of channels. Play opens the device if
 * needed, asks the clip for a chunk in the device's format, takes the first idle channel and
 * returns a voice made of channel and ticket. The calls that take a voice go through Owns first,
 * so a voice whose channel has been reused has no effect.
 */
#include "audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string_view>

#include "audio/AudioClip.h"
#include "shared/Log.h"

namespace propwash::platform {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkFrames = 1024;  // about 23 ms of latency at 44.1 kHz

// Shared by all devices in the process, so two AudioDevice objects do not hand out the same
// generation to a clip that caches by it.
std::atomic<std::uint64_t> g_openings{0};

int MixerVolume(float volume) {
    // Written as a negated comparison so that NaN also gives 0. A volume of 0.5 gives 64, half of
    // MIX_MAX_VOLUME (128).
    if (!(volume > 0.0f)) return 0;
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

AudioDevice& AudioDevice::Shared() {
    static AudioDevice device;
    return device;
}

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open() {
    // A failed attempt is remembered too, so the warning is not logged again for each sound.
    if (_tried) return _open;
    _tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("no sound: the audio system cannot start (") + SDL_GetError() + ")");
        return false;
    }
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, 2, kChunkFrames, nullptr, 0) != 0) {
        Log::Warning(std::string("no sound: the audio device cannot open (") + Mix_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kMixerChannels);
    Mix_QuerySpec(&_frequency, &_format, &_channels);
    // Ticket 0 marks a channel without an owner; tickets handed out by Play start at 1.
    _tickets.assign(kMixerChannels, 0);
    _generation = ++g_openings;
    const char* driver = SDL_GetCurrentAudioDriver();
    _silentDriver = driver != nullptr && std::string_view(driver) == "dummy";
    _open = true;
    return true;
}

void AudioDevice::KeepSilent() {
    Close();
    // Marking the attempt as made is what keeps Open from trying later.
    _tried = true;
}

void AudioDevice::Close() {
    if (!_open) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _open = false;
    _tickets.clear();
}

AudioDevice::Voice AudioDevice::Play(const AudioClip& clip, float volume, bool loop) {
    if (!Open()) return {};
    Mix_Chunk* chunk = clip.ChunkFor(*this);
    if (!chunk) return {};
    // Pick the channel ourselves so that its volume is set before the first sample plays.
    int channel = 0;
    while (channel < kMixerChannels && Mix_Playing(channel)) ++channel;
    // A new sound is dropped rather than cutting off one that is playing.
    if (channel == kMixerChannels) return {};
    Mix_Volume(channel, MixerVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return {};
    _tickets[channel] = _nextTicket++;
    return Voice{channel, _tickets[channel]};
}

// If voice {3, 7} ended and channel 3 was given ticket 9, the old voice no longer matches. A sound
// that ended by itself still owns its channel until the next Play there.
bool AudioDevice::Owns(Voice voice) const {
    return _open && voice.channel >= 0 && voice.channel < static_cast<int>(_tickets.size()) &&
           _tickets[voice.channel] == voice.ticket;
}

void AudioDevice::Stop(Voice voice) {
    if (!Owns(voice)) return;
    Mix_HaltChannel(voice.channel);
    _tickets[voice.channel] = 0;
}

void AudioDevice::Pause(Voice voice) {
    if (Owns(voice)) Mix_Pause(voice.channel);
}

void AudioDevice::Resume(Voice voice) {
    if (Owns(voice)) Mix_Resume(voice.channel);
}

void AudioDevice::SetVolume(Voice voice, float volume) {
    if (Owns(voice)) Mix_Volume(voice.channel, MixerVolume(volume));
}

bool AudioDevice::IsPlaying(Voice voice) const {
    // SDL_mixer counts a paused channel as playing, hence the second test.
    return Owns(voice) && Mix_Playing(voice.channel) && !Mix_Paused(voice.channel);
}

}  // namespace propwash::platform
