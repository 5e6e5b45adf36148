#pragma once

#include "audio/AudioClip.h"

namespace propwash {

// The flight's engine clips, made once per process: the propeller drone every piston plane keeps,
// the jet whine of planes 13, 19, 27, 34 and 37 and the rocket roar of plane 21.
class FlightSounds {
public:
    static platform::AudioClipPtr Propeller();
    static platform::AudioClipPtr Jet();
    static platform::AudioClipPtr Rocket();
};

}  // namespace propwash
