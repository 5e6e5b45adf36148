/*
 * Synthesises sound clips sample by sample from sine waves and filtered noise, mixes them into a
 * float buffer and scales the finished mix to a peak below 1. Engine loops combine LoopedNoise
 * with tones that complete whole cycles in the clip, while the menu tunes go through Play, which
 * writes notes and ticks into a circular buffer. The one-shots shape their own attack and decay
 * instead. Noise seeds are fixed and filters are local to each call, so results repeat and calls
 * share no changing state.
 */
#include "game/art/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace propwash::art {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kRate = static_cast<float>(SoundSynth::kSampleRate);

// Rounds to the nearest sample, so 0.25 s is 11025 samples.
int Samples(float seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// Deterministic white noise in -1..1.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : _state(seed) {}
    float Next() {
        // A linear congruential step that relies on unsigned arithmetic wrapping at 32 bits.
        _state = _state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly. Divided by 2^23 they span 0 to just under 2, so
        // the result includes -1 but stops just short of 1.
        return static_cast<float>(_state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    std::uint32_t _state;
};

// One-pole low-pass filter; `cutoff` in Hz.
class LowPass {
public:
    explicit LowPass(float cutoff) { SetCutoff(cutoff); }
    // Converts the cutoff to the share of the gap closed per sample: 1400 Hz gives about 0.18. The
    // filter's output is kept, so the cutoff can change mid-sound without a jump.
    void SetCutoff(float cutoff) { _k = 1.0f - std::exp(-kTwoPi * cutoff / kRate); }
    float Step(float x) { return _y += _k * (x - _y); }

private:
    float _k = 0.0f;
    float _y = 0.0f;
};

// Scales the samples so the loudest one sits at `peak`.
void Normalise(std::vector<float>& samples, float peak) {
    float loudest = 0.0f;
    for (float s : samples) loudest = std::max(loudest, std::fabs(s));
    // Silence is left alone, as scaling it would divide by zero. Otherwise quiet buffers are
    // raised as well as loud ones lowered.
    if (loudest <= 0.0f) return;
    for (float& s : samples) s *= peak / loudest;
}

// Band-limited noise `seconds` long that repeats seamlessly: the tail is faded into the head.
std::vector<float> LoopedNoise(float seconds, float lowCut, float highCut, std::uint32_t seed) {
    // The raw noise runs a quarter second past the result to supply the crossfade, so `seconds`
    // must be at least 0.25 or the fade would write beyond `out`.
    int length = Samples(seconds), fade = Samples(0.25f);
    Noise noise(seed);
    LowPass low(highCut), floor(lowCut);
    std::vector<float> raw(static_cast<std::size_t>(length + fade));
    // Starting from zero, the filters would put a transient at the head of the loop. At the lowest
    // cut used here, 20 Hz, 0.1 s is about twelve time constants.
    for (int i = 0; i < Samples(0.1f); ++i) floor.Step(low.Step(noise.Next()));  // settle the filters
    for (float& s : raw) {
        float band = low.Step(noise.Next());
        // Subtracting the slow part leaves roughly the band between lowCut and highCut.
        s = band - floor.Step(band);
    }
    std::vector<float> out(raw.begin(), raw.begin() + length);
    for (int i = 0; i < fade; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(fade);
        // The first output sample is raw[length], the natural successor of the last one, so the
        // joint is continuous. Square-root weights keep the loudness even because their squares
        // add up to 1: at t = 0.25 they are 0.5 and 0.866.
        out[static_cast<std::size_t>(i)] = raw[static_cast<std::size_t>(i)] * std::sqrt(t) +
                                           raw[static_cast<std::size_t>(length + i)] * std::sqrt(1.0f - t);
    }
    return out;
}

float Time(int i) { return static_cast<float>(i) / kRate; }

// Note 69 is 440 Hz and 12 semitones double it, so 81 is 880 Hz.
float MidiToHz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

struct Note {
    int midi;      // 0 for a rest
    float beats;
};

enum class Voice { Lead, Bass, Pluck };

// Adds one note into a looping buffer; a tail that rings past the end wraps to the start.
void AddNote(std::vector<float>& out, Voice voice, int midi, float start, float duration, float gain) {
    // A rest writes nothing; Play still moves its clock on by the rest's length.
    if (midi <= 0) return;
    float hz = MidiToHz(midi);
    float release = voice == Voice::Bass ? 0.08f : 0.12f;
    // The release is added on top of the held time: a bass note held for 0.7 s writes 0.78 s.
    // `out` must not be empty, since positions are taken modulo its size.
    int first = Samples(start), count = Samples(duration + release);
    float phase = 0.0f;
    for (int n = 0; n < count; ++n) {
        float t = Time(n);
        // A 12 ms ramp from zero avoids a click at the onset.
        float attack = std::min(1.0f, t / 0.012f);
        // A pluck dies away completely, while the other voices settle from 1 to a sustained 0.65.
        float body = voice == Voice::Pluck ? std::exp(-t * 9.0f) : 0.65f + 0.35f * std::exp(-t * 8.0f);
        float tail = t > duration ? std::max(0.0f, 1.0f - (t - duration) / release) : 1.0f;
        float vibrato = voice == Voice::Lead && t > 0.15f ? 1.0f + 0.004f * std::sin(kTwoPi * 5.5f * t) : 1.0f;
        // Adding up the phase sample by sample lets vibrato bend the pitch without a jump in the
        // wave, even where it sets in at 0.15 s.
        phase += kTwoPi * hz * vibrato / kRate;
        float wave = 0.0f;
        if (voice == Voice::Bass) {
            wave = std::sin(phase) + 0.3f * std::sin(2.0f * phase);  // round and low
        } else {
            // Even harmonics are weaker than odd ones. Stopping at 7 keeps the highest melody
            // note, about 1047 Hz, below 7.4 kHz, far under half the sample rate, so nothing
            // aliases.
            for (int k = 1; k <= 7; k += 1) {
                float weight = (k % 2 == 1) ? 1.0f / static_cast<float>(k) : 0.35f / static_cast<float>(k);
                wave += weight * std::sin(static_cast<float>(k) * phase);
            }
        }
        std::size_t at = static_cast<std::size_t>((first + n) % static_cast<int>(out.size()));
        out[at] += gain * attack * body * tail * wave;
    }
}

void AddTick(std::vector<float>& out, float start, float gain, Noise& noise) {
    int first = Samples(start), count = Samples(0.04f);
    LowPass body(6000.0f);
    for (int n = 0; n < count; ++n) {
        float white = noise.Next();
        // Removing the low-passed part leaves the bright hiss. The noise source is the caller's,
        // so successive ticks continue its sequence instead of repeating one pattern.
        float bright = white - body.Step(white);
        std::size_t at = static_cast<std::size_t>((first + n) % static_cast<int>(out.size()));
        out[at] += gain * bright * std::exp(-Time(n) * 90.0f);
    }
}

// The number of chords sets the length. Melody and bass are each played end to end, so their beats
// should total chords times beatsPerBar; a longer part would wrap over the opening.
struct Tune {
    float bpm;
    int beatsPerBar;
    std::vector<Note> melody;
    std::vector<Note> bass;
    std::vector<std::vector<int>> chords;  // one chord per bar, played on the off-beats
};

// Eight bars of four beats at 120 bpm: 32 beats in each part, 16 seconds.
Tune March() {
    return {120.0f, 4,
            {{72, 1}, {76, 1}, {79, 1}, {76, 1}, {77, 1}, {81, 1}, {79, 2}, {76, 1}, {79, 1}, {84, 1}, {83, 1},
             {81, 1}, {79, 1}, {76, 2}, {77, 1}, {74, 1}, {79, 1}, {77, 1}, {76, 1}, {72, 1}, {74, 2},
             {76, 1}, {79, 1}, {77, 1}, {74, 1}, {72, 2}, {67, 1}, {71, 1}},
            {{48, 2}, {48, 2}, {53, 2}, {55, 2}, {48, 2}, {52, 2}, {53, 2}, {48, 2}, {50, 2}, {55, 2}, {48, 2}, {55, 2},
             {48, 2}, {55, 2}, {48, 2}, {55, 2}},
            {{60, 64, 67}, {65, 69, 72}, {60, 64, 67}, {65, 69, 72}, {62, 65, 69}, {60, 64, 67}, {60, 64, 67}, {59, 62, 67}}};
}

// Eight bars of three beats at 96 bpm: 24 beats in each part, 15 seconds.
Tune Waltz() {
    return {96.0f, 3,
            {{69, 2}, {72, 1}, {76, 2}, {74, 1}, {72, 1}, {71, 1}, {69, 1}, {71, 3}, {67, 2}, {71, 1}, {74, 2}, {72, 1},
             {71, 1}, {69, 1}, {68, 1}, {69, 3}},
            {{45, 3}, {48, 3}, {45, 3}, {40, 3}, {43, 3}, {50, 3}, {40, 3}, {45, 3}},
            {{60, 64, 69}, {60, 64, 67}, {60, 64, 69}, {59, 64, 68}, {59, 62, 67}, {62, 65, 69}, {59, 64, 68}, {60, 64, 69}}};
}

std::vector<float> Play(const Tune& tune) {
    float beat = 60.0f / tune.bpm;
    int bars = static_cast<int>(tune.chords.size());
    std::vector<float> out(static_cast<std::size_t>(Samples(beat * static_cast<float>(bars * tune.beatsPerBar))), 0.0f);
    float at = 0.0f;
    for (const Note& n : tune.melody) {
        // The note is held for 92% of its slot, but the clock advances by all of it. A one-beat
        // march note holds 0.46 s and releases for 0.12 s, so it overlaps the next by 0.08 s.
        AddNote(out, Voice::Lead, n.midi, at, n.beats * beat * 0.92f, 0.3f);
        at += n.beats * beat;
    }
    at = 0.0f;
    for (const Note& n : tune.bass) {
        AddNote(out, Voice::Bass, n.midi, at, n.beats * beat * 0.7f, 0.4f);
        at += n.beats * beat;
    }
    Noise noise(77);
    for (int bar = 0; bar < bars; ++bar) {
        for (int b = 0; b < tune.beatsPerBar; ++b) {
            float start = (static_cast<float>(bar * tune.beatsPerBar + b)) * beat;
            AddTick(out, start, b == 0 ? 0.12f : 0.07f, noise);
            if (b == 0) continue;  // the bass has the downbeat; the chord answers on the others
            for (int note : tune.chords[static_cast<std::size_t>(bar)])
                AddNote(out, Voice::Pluck, note, start, beat * 0.4f, 0.06f);
        }
    }
    // Overlapping voices can add up beyond 1, so the level is set once, after everything is mixed.
    Normalise(out, 0.7f);
    return out;
}

}  // namespace

std::vector<float> SoundSynth::PropellerEngineLoop() {
    // 2 s with every tone a whole number of cycles long; the propeller noise is a seamless loop.
    constexpr float kSeconds = 2.0f;
    std::vector<float> wash = LoopedNoise(kSeconds, 120.0f, 1400.0f, 11);
    // Bringing the noise to full scale first makes the mixing weights below comparable with each
    // other.
    Normalise(wash, 1.0f);
    std::vector<float> out(wash.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = Time(static_cast<int>(i));
        float engine = 0.0f;
        // Harmonics weighted 1/k would add up to a sawtooth; the phase shift that grows with k
        // spreads out its sharp edge.
        for (int k = 1; k <= 10; ++k)  // firing pulses of a radial engine at 42 Hz
            engine += std::sin(kTwoPi * 42.0f * static_cast<float>(k) * t + 0.7f * static_cast<float>(k)) /
                      static_cast<float>(k);
        // Swings between 0.5 and 1. Over 2 s the 42, 21 and 3.5 Hz tones make 84, 42 and 7 cycles;
        // a new frequency must be a multiple of 0.5 Hz to keep the loop closed.
        float bladePass = 0.75f + 0.25f * std::sin(kTwoPi * 21.0f * t);
        out[i] = 0.55f * engine * (0.85f + 0.15f * std::sin(kTwoPi * 3.5f * t)) + 0.45f * wash[i] * bladePass;
    }
    Normalise(out, 0.8f);
    return out;
}

std::vector<float> SoundSynth::JetEngineLoop() {
    constexpr float kSeconds = 2.0f;
    std::vector<float> roar = LoopedNoise(kSeconds, 300.0f, 5000.0f, 23);
    // A separate seed keeps the two noise layers from moving together, and the equal length lets
    // one index serve both.
    std::vector<float> rumble = LoopedNoise(kSeconds, 30.0f, 300.0f, 29);
    Normalise(roar, 1.0f);
    Normalise(rumble, 1.0f);
    std::vector<float> out(roar.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = Time(static_cast<int>(i));
        float whine = 0.12f * std::sin(kTwoPi * 1850.0f * t) + 0.06f * std::sin(kTwoPi * 3700.0f * t);
        float swell = 0.9f + 0.1f * std::sin(kTwoPi * 1.5f * t);
        // The swell moves only the noise; the whine stays steady above it.
        out[i] = swell * (0.55f * roar[i] + 0.4f * rumble[i]) + whine;
    }
    Normalise(out, 0.8f);
    return out;
}

std::vector<float> SoundSynth::RocketEngineLoop() {
    constexpr float kSeconds = 2.0f;
    std::vector<float> hiss = LoopedNoise(kSeconds, 200.0f, 7000.0f, 31);
    std::vector<float> body = LoopedNoise(kSeconds, 20.0f, 180.0f, 37);
    Normalise(hiss, 1.0f);
    Normalise(body, 1.0f);
    std::vector<float> out(hiss.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = Time(static_cast<int>(i));
        // A crackle: the hiss flares in short bursts (a whole number per loop).
        float crackle = 0.6f + 0.4f * std::pow(std::fabs(std::sin(kTwoPi * 13.0f * t) * std::sin(kTwoPi * 7.0f * t)), 3.0f);
        // Only the hiss crackles. Cubing narrows the flares: a half-height product adds just 0.05
        // to the 0.6 floor, a full one 0.4.
        out[i] = 0.6f * hiss[i] * crackle + 0.5f * body[i];
    }
    Normalise(out, 0.8f);
    return out;
}

std::vector<float> SoundSynth::Crash() {
    int length = Samples(1.6f);
    std::vector<float> out(static_cast<std::size_t>(length));
    Noise noise(41);
    LowPass dark(4000.0f), crackle(9000.0f);
    float thump = 0.0f;
    for (int i = 0; i < length; ++i) {
        float t = Time(i);
        dark.SetCutoff(300.0f + 3700.0f * std::exp(-t * 4.0f));  // a bright bang that darkens into a rumble
        float burst = dark.Step(noise.Next()) * std::exp(-t * 2.6f);
        // The pitch slides from 98 Hz towards 28 Hz. Accumulating phase keeps the falling tone
        // continuous.
        thump += kTwoPi * (70.0f * std::exp(-t * 2.0f) + 28.0f) / kRate;
        float boom = std::sin(thump) * std::exp(-t * 3.5f);
        float spark = noise.Next();
        // Only about 1.5% of the samples pass the threshold, some 660 a second before the decay,
        // and they are heard as scattered clicks.
        float debris = (std::fabs(spark) > 0.985f ? spark : 0.0f) * std::exp(-t * 3.0f);
        float fadeIn = std::min(1.0f, t / 0.003f);
        float fadeOut = std::min(1.0f, (1.6f - t) / 0.05f);
        out[static_cast<std::size_t>(i)] = fadeIn * fadeOut * (0.8f * burst + 0.7f * boom + 0.5f * crackle.Step(debris));
    }
    Normalise(out, 0.9f);
    return out;
}

std::vector<float> SoundSynth::Coin() {
    int length = Samples(0.45f);
    std::vector<float> out(static_cast<std::size_t>(length));
    const float notes[2] = {MidiToHz(83), MidiToHz(88)};  // B5 then E6
    for (int i = 0; i < length; ++i) {
        float t = Time(i);
        int which = t < 0.07f ? 0 : 1;
        // Time restarts with the second note, so it begins at zero phase with its own attack.
        float local = which == 0 ? t : t - 0.07f;
        float hz = notes[which];
        float env = std::min(1.0f, local / 0.002f) * std::exp(-local * (which == 0 ? 30.0f : 9.0f));
        float tone = std::sin(kTwoPi * hz * local) + 0.3f * std::sin(kTwoPi * 2.0f * hz * local);
        // The second note is still at about 3% when the clip ends, so the last 20 ms are faded to
        // avoid a click.
        float fadeOut = std::min(1.0f, (0.45f - t) / 0.02f);
        out[static_cast<std::size_t>(i)] = env * tone * fadeOut;
    }
    Normalise(out, 0.7f);
    return out;
}

std::vector<float> SoundSynth::Click() {
    int length = Samples(0.05f);
    std::vector<float> out(static_cast<std::size_t>(length));
    Noise noise(5);
    LowPass soft(5000.0f);
    for (int i = 0; i < length; ++i) {
        float t = Time(i);
        // By 50 ms the decay has reached about 0.0003, so no separate fade-out is needed.
        float env = std::min(1.0f, t / 0.0005f) * std::exp(-t * 160.0f);
        out[static_cast<std::size_t>(i)] = env * (0.6f * std::sin(kTwoPi * 1800.0f * t) + 0.5f * soft.Step(noise.Next()));
    }
    Normalise(out, 0.6f);
    return out;
}

// The whole tune is rendered again on each call, so a caller that replays it should keep the
// result.
std::vector<float> SoundSynth::MenuMusic(int tune) { return Play(tune == 1 ? Waltz() : March()); }

}  // namespace propwash::art
