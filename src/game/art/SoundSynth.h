#pragma once

#include <vector>

namespace propwash::art {

// The game's sounds, synthesised: mono float PCM at kSampleRate, samples within -1..1. The loops
// end where they begin, so a clip played on repeat has no click at the joint. Same output every call.
class SoundSynth {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kMenuTunes = 2;

    // Engine loops, 2 seconds each: piston engine and propeller, jet turbine, rocket motor.
    static std::vector<float> PropellerEngineLoop();
    static std::vector<float> JetEngineLoop();
    static std::vector<float> RocketEngineLoop();
    // One-shots.
    static std::vector<float> Crash();
    static std::vector<float> Coin();
    static std::vector<float> Click();
    // Menu music loops: 0 a brisk march in C major, 1 a gentle waltz in A minor (any other value: 0).
    static std::vector<float> MenuMusic(int tune);
};

}  // namespace propwash::art
