#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace propwash::platform {

class AudioDevice;

// A sound in memory: mono float samples in -1..1 (out-of-range values clamp, NaN is silence).
// The game's sounds are generated, not loaded. The device's copy is converted on first play.
class AudioClip {
public:
    static constexpr int kDefaultSampleRate = 44100;

    AudioClip(std::string name, std::vector<float> samples, int sampleRate = kDefaultSampleRate);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return _name; }
    const std::vector<float>& Samples() const { return _samples; }
    int SampleRate() const { return _sampleRate; }
    double LengthSeconds() const;

    // The clip in the open device's format, made on first use; nullptr when the device is closed
    // or the conversion fails.
    Mix_Chunk* ChunkFor(const AudioDevice& device) const;

private:
    void ReleaseChunk() const;

    std::string _name;
    std::vector<float> _samples;
    int _sampleRate;
    mutable Mix_Chunk* _chunk = nullptr;
    mutable std::vector<std::uint8_t> _converted;  // the chunk's sample memory
    mutable std::uint64_t _chunkDeviceGeneration = 0;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace propwash::platform
