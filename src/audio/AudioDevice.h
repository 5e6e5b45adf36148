#pragma once

#include <cstdint>
#include <vector>

namespace propwash::platform {

class AudioClip;

// The sound output over SDL2_mixer. It opens on first use; when it cannot open (no sound card, a
// bad SDL_AUDIODRIVER) it logs one line and stays silent for the rest of the run, and every call
// below becomes a no-op, so the game plays on without sound. Main thread only.
class AudioDevice {
public:
    // One playing of a clip on a mixer channel. The ticket tells this playing apart from later
    // ones that reuse the channel, so a stale voice never stops someone else's sound.
    struct Voice {
        int channel = -1;
        std::uint64_t ticket = 0;
        bool IsValid() const { return channel >= 0; }
    };

    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The device the game's sound sources play on.
    static AudioDevice& Shared();

    // True when the device is open; tries once, the first time.
    bool Open();
    // Never opens from now on (headless runs): every call below stays a no-op. Opening even SDL's
    // dummy driver costs a thread that sleeps in real time, and closing it waits for that sleep.
    void KeepSilent();
    bool IsOpen() const { return _open; }
    // Open on a driver that reaches a listener: not SDL's "dummy" driver (headless runs and tests),
    // which takes every sound and plays it to no one.
    bool IsAudible() const { return _open && !_silentDriver; }
    void Close();

    // Starts the clip; an invalid voice when silent or when every channel is busy.
    Voice Play(const AudioClip& clip, float volume, bool loop);
    void Stop(Voice voice);
    void Pause(Voice voice);
    void Resume(Voice voice);
    void SetVolume(Voice voice, float volume);
    // Sounding now: started, not paused, not finished and not replaced.
    bool IsPlaying(Voice voice) const;

    int Frequency() const { return _frequency; }
    std::uint16_t Format() const { return _format; }
    int Channels() const { return _channels; }
    // Changes whenever the device is opened again, so clips convert afresh.
    std::uint64_t Generation() const { return _generation; }

    static constexpr int kMixerChannels = 32;

private:
    bool Owns(Voice voice) const;

    bool _tried = false;
    bool _open = false;
    bool _silentDriver = false;
    int _frequency = 0;
    std::uint16_t _format = 0;
    int _channels = 0;
    std::uint64_t _generation = 0;
    std::uint64_t _nextTicket = 1;
    std::vector<std::uint64_t> _tickets;  // per mixer channel: the ticket of its latest playing
};

}  // namespace propwash::platform
