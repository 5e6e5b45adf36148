#pragma once

#include <memory>

#include "engine/Prefab.h"
#include "game/menu/Plane.h"

namespace propwash {

// One plane template of the menu: the model shown at the menu's spawn point and the plane's record.
// The record is readable without making a model (the level formulas and the trials read it).
struct PlaneTemplate {
    platform::Prefab model;
    std::shared_ptr<Plane> plane;
};

}  // namespace propwash
