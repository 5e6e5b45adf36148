/*
 * These tests check the generated sound clips by their samples alone, with nothing played. Clips
 * lists each clip's generator with its limits, Made generates a clip once and keeps it, and the
 * tests run over that table with three small measures: loudness, largest step and zero crossings.
 * SaveWav and the last test write the clips to disk when an environment variable names a folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "game/art/SoundSynth.h"

namespace propwash::art {
namespace {

constexpr float kRate = static_cast<float>(SoundSynth::kSampleRate);

// Measures the half-open range from..to, and `to` must not exceed the clip's size. An empty range
// gives 0, because the divisor is at least 1.
float Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(std::max<std::size_t>(to - from, 1))));
}

float LargestStep(const std::vector<float>& s) {
    float largest = 0.0f;
    for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
    return largest;
}

// Sign changes per second: a rough measure of how bright a sound is.
float CrossingsPerSecond(const std::vector<float>& s) {
    // Zero counts as positive, so -0.1, 0, 0.1 is one crossing. A 440 Hz sine crosses twice a
    // cycle and gives about 880.
    int crossings = 0;
    for (std::size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
    return static_cast<float>(crossings) / (static_cast<float>(s.size()) / kRate);
}

// The name is also the key in Made, so two clips must not share one. `loop` decides which end
// checks apply.
struct Clip {
    std::string name;
    std::function<std::vector<float>()> make;
    bool loop;
    float minSeconds, maxSeconds;
};

// Each clip is made once for all tests; the first test also checks that making it again agrees.
const std::vector<float>& Made(const Clip& clip) {
    // Adding to a std::map leaves references to its elements valid, so a test can hold one clip
    // while another is being made.
    static std::map<std::string, std::vector<float>> made;
    auto it = made.find(clip.name);
    if (it == made.end()) it = made.emplace(clip.name, clip.make()).first;
    return it->second;
}

std::vector<Clip> Clips() {
    return {{"propeller", SoundSynth::PropellerEngineLoop, true, 1.0f, 4.0f},
            {"jet", SoundSynth::JetEngineLoop, true, 1.0f, 4.0f},
            {"rocket", SoundSynth::RocketEngineLoop, true, 1.0f, 4.0f},
            {"crash", SoundSynth::Crash, false, 0.5f, 3.0f},
            {"coin", SoundSynth::Coin, false, 0.1f, 1.0f},
            {"click", SoundSynth::Click, false, 0.01f, 0.2f},
            {"march", [] { return SoundSynth::MenuMusic(0); }, true, 8.0f, 40.0f},
            {"waltz", [] { return SoundSynth::MenuMusic(1); }, true, 8.0f, 40.0f}};
}

TEST(SoundSynth, ClipsAreAudibleInRangeAndOfTheirLength) {
    for (const Clip& clip : Clips()) {
        SCOPED_TRACE(clip.name);
        const std::vector<float>& s = Made(clip);
        float seconds = static_cast<float>(s.size()) / kRate;
        EXPECT_GE(seconds, clip.minSeconds);
        EXPECT_LE(seconds, clip.maxSeconds);
        EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float v) { return std::isfinite(v) && std::fabs(v) <= 1.0f; }));
        EXPECT_GT(Rms(s, 0, s.size()), 0.02f) << "too quiet";
        // This calls the generator afresh and compares sample by sample, so unseeded noise or
        // state left from an earlier call would fail it.
        EXPECT_EQ(s, clip.make()) << "the same sound every time";
    }
}

TEST(SoundSynth, LoopsJoinWithoutAClickAndOneShotsFadeOut) {
    for (const Clip& clip : Clips()) {
        SCOPED_TRACE(clip.name);
        const std::vector<float>& s = Made(clip);
        if (clip.loop) {
            // The jump from the last sample back to the first is no bigger than steps inside the clip.
            EXPECT_LE(std::fabs(s.back() - s.front()), LargestStep(s));
            EXPECT_GT(Rms(s, 0, s.size() / 10), 0.01f) << "a loop sounds from its first moment";
        } else {
            // The last 5 ms, which at 44100 Hz would be 220 samples. The clip must be at least
            // this long, since the subtraction below is unsigned.
            std::size_t tail = static_cast<std::size_t>(kRate * 0.005f);
            EXPECT_LT(Rms(s, s.size() - tail, s.size()), 0.02f) << "a one-shot ends in silence";
            EXPECT_LT(std::fabs(s.front()), 0.05f) << "no click at the start";
        }
    }
}

TEST(SoundSynth, EnginesAndTunesSoundDifferent) {
    std::vector<Clip> clips = Clips();
    // The name must be in the table, because the search result is used unchecked. The reference
    // points into Made's map, not into `clips`.
    auto named = [&](const std::string& name) -> const std::vector<float>& {
        return Made(*std::find_if(clips.begin(), clips.end(), [&](const Clip& c) { return c.name == name; }));
    };
    EXPECT_GT(CrossingsPerSecond(named("jet")), 1.5f * CrossingsPerSecond(named("propeller")))
        << "a turbine is brighter than a piston engine";
    EXPECT_NE(named("rocket"), named("jet"));
    EXPECT_NE(named("march"), named("waltz"));
    EXPECT_EQ(SoundSynth::MenuMusic(5).size(), named("march").size()) << "an unknown tune plays the first";
}

// 16-bit mono WAV, for a person to listen to the clips.
void SaveWav(const std::string& path, const std::vector<float>& samples) {
    std::ofstream out(path, std::ios::binary);
    // Writes the lowest byte first, as WAV needs, whatever the host's byte order: put(0x1234, 2)
    // writes 34, then 12.
    auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    put(36 + data, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(SoundSynth::kSampleRate, 4);
    put(SoundSynth::kSampleRate * 2, 4);
    put(2, 2);
    put(16, 2);
    out.write("data", 4);
    put(data, 4);
    for (float v : samples) put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f))), 2);
}

TEST(SoundSynth, ExportsClipsWhenAsked) {
    const char* dir = std::getenv("PROPWASH_ART_DIR");
    if (dir == nullptr) GTEST_SKIP() << "set PROPWASH_ART_DIR to a folder to get the clips";
    std::filesystem::create_directories(std::string(dir) + "/sounds");
    for (const Clip& clip : Clips()) {
        std::string path = std::string(dir) + "/sounds/" + clip.name + ".wav";
        SaveWav(path, Made(clip));
        // The header is 12 + 24 + 8 = 44 bytes. SaveWav's stream is closed by now, so the size on
        // disk is final.
        EXPECT_EQ(std::filesystem::file_size(path), 44 + Made(clip).size() * 2);
    }
}

}  // namespace
}  // namespace propwash::art
