#pragma once

#include <string>

#include "engine/Component.h"

namespace propwash {

// The flight values of one plane template of the menu. The template's index in the menu's template
// list is the plane id; every value here is scene data. The flight reads none of this directly: the
// menu saves the selected plane's values (with the derived multiplier) before a flight starts.
class Plane : public platform::Component {
public:
    int id = 0;                  // as set on the template; the template's index is what counts
    float startSpeed = 0.0f;     // km/h; also the minimum speed of the level formulas
    float maxSpeed = 0.0f;       // km/h
    float controllAbility = 0.0f;  // greatest vertical speed, engine units per second
    float weight = 0.0f;         // kg
    float power = 0.0f;          // horsepower, or kilonewtons of thrust for a jet
    std::string rarity;          // "common", "rare", "veryRare", "legendary" or "winter"
    float planeBoost = 0.0f;     // kept with the template; nothing reads it
    float planeMultiplier = 0.0f;  // base score multiplier
    std::string nation;          // "GER", "USA", "RUS", "BRI", "JAP", "CHE" or "ITA"
    bool isReactive = false;     // jet

    // The score multiplier a flight uses: the base multiplier plus maxSpeed / (controllAbility × 100).
    // A plane with no handling adds nothing, rather than an infinite multiplier.
    float GetMultiplier() const;
    // Acceleration, km/h gained per second below maximum speed: power × 1700 / weight for a jet, else
    // power × 0.7355 × 3000 / (startSpeed × weight) (0.7355 turns horsepower into kilowatts), left to
    // right in single precision. A zero divisor gives 0. Also kept as the last boost.
    float GetBoost();
    float GetControllAbility() const { return controllAbility; }

private:
    float _boost = 0.0f;  // last result of GetBoost
};

}  // namespace propwash
