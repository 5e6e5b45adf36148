/*
 * Loads the planes first, because the shop's offers are read against them and a failure there ends
 * the load; failures of the others are only logged.
 */
#include "game/content/GameContent.h"

#include "shared/Log.h"

namespace propwash {

bool GameContent::Load(std::string& error) {
    if (!planes.LoadFromFile()) {
        error = "the plane catalogue: " + planes.Error();
        return false;
    }
    if (!hangars.LoadFromFile()) Log::Error("the hangar catalogue: " + hangars.Error());
    if (!shop.LoadFromFile(planes)) Log::Error("the shop's offers: " + shop.Error());
    if (!links.LoadFromFile()) Log::Warning("Links: " + links.Error());
    return true;
}

}  // namespace propwash
