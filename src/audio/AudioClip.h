#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace propwash::platform {

class AudioDevice;

// A sound in memory: mono float samples in -1..1 (out-of-range values clamp, NaN is silence).
// The game's sounds are generated, not loaded. The device's copy is converted on first play.
// A clip can also be made on first need: its samples are synthesised the first time they are read
// (Samples, LengthSeconds, from any thread) or the clip is played on a device that can be heard;
// played on a silent device it synthesises nothing and plays silently.
class AudioClip {
public:
    static constexpr int kDefaultSampleRate = 44100;
    using Synthesis = std::function<std::vector<float>()>;

    AudioClip(std::string name, std::vector<float> samples, int sampleRate = kDefaultSampleRate);
    // A clip whose samples the synthesis makes on first need.
    static std::shared_ptr<const AudioClip> OnFirstNeed(std::string name, Synthesis synthesis,
                                                        int sampleRate = kDefaultSampleRate);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return _name; }
    const std::vector<float>& Samples() const;
    // The samples exist (always, for a clip made from samples).
    bool IsSynthesised() const { return _synthesised.load(std::memory_order_acquire); }
    int SampleRate() const { return _sampleRate; }
    double LengthSeconds() const;

    // The clip in the open device's format, made on first use; nullptr when the device is closed
    // or the conversion fails.
    Mix_Chunk* ChunkFor(const AudioDevice& device) const;

private:
    struct Deferred {};
    AudioClip(Deferred, std::string name, Synthesis synthesis, int sampleRate);
    void ReleaseChunk() const;
    void Synthesise() const;

    std::string _name;
    mutable std::vector<float> _samples;
    mutable Synthesis _synthesis;  // until it has run
    mutable std::once_flag _synthesisOnce;
    mutable std::atomic<bool> _synthesised{true};
    int _sampleRate;
    mutable Mix_Chunk* _chunk = nullptr;
    mutable std::vector<std::uint8_t> _converted;  // the chunk's sample memory
    mutable std::uint64_t _chunkDeviceGeneration = 0;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace propwash::platform
