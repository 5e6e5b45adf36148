#include "scenes/FlightSounds.h"

namespace propwash {

platform::AudioClipPtr FlightSounds::Propeller() { return nullptr; }
platform::AudioClipPtr FlightSounds::Jet() { return nullptr; }
platform::AudioClipPtr FlightSounds::Rocket() { return nullptr; }

}  // namespace propwash
