/*
 * Synthesises an engine loop on the first request for it and hands the same shared clip to later
 * callers, so asking again costs one pointer copy.
 */
#include "scenes/FlightSounds.h"

#include <memory>

#include "game/art/SoundSynth.h"

namespace propwash {
namespace {

platform::AudioClipPtr MakeClip(const char* name, std::vector<float> samples) {
    return std::make_shared<const platform::AudioClip>(name, std::move(samples), art::SoundSynth::kSampleRate);
}

}  // namespace

platform::AudioClipPtr FlightSounds::Propeller() {
    // A function-local static is initialised once even when threads arrive together, and a loop
    // nobody asks for is not synthesised.
    static const platform::AudioClipPtr clip = MakeClip("engine_propeller", art::SoundSynth::PropellerEngineLoop());
    return clip;
}

platform::AudioClipPtr FlightSounds::Jet() {
    static const platform::AudioClipPtr clip = MakeClip("engine_jet", art::SoundSynth::JetEngineLoop());
    return clip;
}

platform::AudioClipPtr FlightSounds::Rocket() {
    static const platform::AudioClipPtr clip = MakeClip("engine_rocket", art::SoundSynth::RocketEngineLoop());
    return clip;
}

}  // namespace propwash
