#pragma once

#include <string>

#include "game/content/ConfiguredLinks.h"
#include "game/content/HangarCatalogue.h"
#include "game/content/PlaneCatalogue.h"
#include "game/content/ShopCatalogue.h"

namespace propwash {

// Everything the game reads from its content folder, loaded once at start-up and handed to the
// scene builders, which pass on what each component needs. Nothing else opens the content files.
struct GameContent {
    PlaneCatalogue planes;
    HangarCatalogue hangars;
    ShopCatalogue shop;
    ConfiguredLinks links;

    // Loads every file from PlaneCatalogue::ContentDirectory(). False, with the reason, when the planes
    // cannot be read: there is nothing to fly. Without hangars or links the game runs (logged).
    bool Load(std::string& error);
};

}  // namespace propwash
