#pragma once

#include <string>

namespace propwash {

class PlaneCatalogue;

// Starting a flight without the menu (`propwash --scene 2 --plane ID`): saves a plane's values from
// the catalogue under the keys the menu's Play writes, and tells whether the store holds values a
// flight can use. Changes nothing else: no ownership, no level, no money.
class FlightLaunch {
public:
    // Writes "startSpeed", "maxSpeed", "controllAbility", "multiplier" (the plane record's derived
    // multiplier), "weight", "power" and "idPlayerPlane" for plane `id`. False, with a message in
    // error and nothing written, for an id the catalogue does not hold.
    static bool PreparePlane(const PlaneCatalogue& catalogue, int id, std::string& error);
    // The saved plane values are all present and intact, finite, and describe a plane that flies
    // (positive speeds, weight and handling) of an id the catalogue holds. When they are not and
    // `why` is given, it says what is wrong.
    static bool HasUsablePlane(const PlaneCatalogue& catalogue, std::string* why = nullptr);
};

}  // namespace propwash
