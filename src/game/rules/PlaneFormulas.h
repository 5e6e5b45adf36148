#pragma once

namespace propwash {

// The plane's derived figures, shared by the menu's plane record and the flight. A zero divisor
// gives the neutral value instead of an infinity.
class PlaneFormulas {
public:
    // The score multiplier: the base multiplier plus maxSpeed / (controllAbility × 100).
    static float Multiplier(float planeMultiplier, float maxSpeed, float controllAbility);
    // Acceleration at that speed: a jet's thrust (kN) per weight; a propeller's horsepower in
    // kilowatts (0.7355) per speed and weight, since a propeller pulls less the faster it flies.
    static float Boost(bool isReactive, float power, float weight, float speed);
};

}  // namespace propwash
