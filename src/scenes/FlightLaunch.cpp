/*
 * Copies one catalogue plane's flight values into the saved preferences, and checks that the saved
 * values can be used. PreparePlane settles its failures before the first write, and the seven
 * values it stores are the ones HasUsablePlane reads back. The two share nothing but that store,
 * so the check tests presence, range and plane id itself and stops at the first problem.
 */
#include "scenes/FlightLaunch.h"

#include <initializer_list>
#include <cmath>
#include <string_view>

#include "game/content/PlaneCatalogue.h"
#include "game/menu/Plane.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "scenes/menu/MenuTemplates.h"

namespace propwash {
namespace {

// Lets a check report and return false in one statement; the message is dropped when the caller
// passed no string.
bool Fail(std::string* why, std::string message) {
    if (why) *why = std::move(message);
    return false;
}

}  // namespace

bool FlightLaunch::PreparePlane(const PlaneCatalogue& catalogue, int id, std::string& error) {
    if (!catalogue.IsLoaded()) {
        error = "the plane catalogue could not be read: " + catalogue.Error();
        return false;
    }
    const PlaneSpec* planeSpec = catalogue.Find(id);
    if (planeSpec == nullptr) {
        error = "unknown plane id " + std::to_string(id) + " (the catalogue holds ids 0 to " +
                std::to_string(catalogue.Count() - 1) + ")";
        return false;
    }
    // The same record the menu's plane template carries, so the multiplier is the menu's.
    Plane plane;
    MenuTemplates::FillPlane(plane, *planeSpec);

    PlayerPrefsSafe::SetFloat(keys::StartSpeed, plane.startSpeed);
    PlayerPrefsSafe::SetFloat(keys::MaxSpeed, plane.maxSpeed);
    PlayerPrefsSafe::SetFloat(keys::ControllAbility, plane.controllAbility);
    // Derived by Plane from the filled record, so FillPlane has to run first.
    PlayerPrefsSafe::SetFloat(keys::Multiplier, plane.GetMultiplier());
    PlayerPrefsSafe::SetFloat(keys::Weight, plane.weight);
    PlayerPrefsSafe::SetFloat(keys::Power, plane.power);
    PlayerPrefsSafe::SetInt(keys::IdPlayerPlane, id);
    return true;
}

bool FlightLaunch::HasUsablePlane(const PlaneCatalogue& catalogue, std::string* why) {
    // Each of these must be a positive number for the plane to fly and score.
    for (const ProtectedFloat* key :
         {&keys::StartSpeed, &keys::MaxSpeed, &keys::ControllAbility, &keys::Multiplier, &keys::Weight}) {
        const std::string name(key->Name());
        if (!PlayerPrefsSafe::HasKey(*key)) return Fail(why, "no saved plane value \"" + name + "\"");
        const float value = PlayerPrefsSafe::GetFloat(*key);
        // NaN compares false with every number, so the test against zero alone would let it
        // through.
        if (!std::isfinite(value) || value <= 0.0f) {
            return Fail(why, "the saved plane value \"" + name + "\" is not a positive number");
        }
    }
    // Power is tested apart from the loop because zero is allowed here, while the other values
    // must be above it.
    if (!PlayerPrefsSafe::HasKey(keys::Power) || !std::isfinite(PlayerPrefsSafe::GetFloat(keys::Power)) ||
        PlayerPrefsSafe::GetFloat(keys::Power) < 0.0f) {
        return Fail(why, "no usable saved plane value \"power\"");
    }
    if (!PlayerPrefsSafe::HasKey(keys::IdPlayerPlane)) return Fail(why, "no saved plane id \"idPlayerPlane\"");
    const int id = PlayerPrefsSafe::GetInt(keys::IdPlayerPlane);
    if (catalogue.Find(id) == nullptr) return Fail(why, "the saved plane id " + std::to_string(id) + " is unknown");
    return true;
}

}  // namespace propwash
