#include "game/content/GameContent.h"

#include "base/Log.h"

namespace propwash {

bool GameContent::Load(std::string& error) {
    if (!planes.LoadFromFile()) {
        error = "the plane catalogue: " + planes.Error();
        return false;
    }
    if (!hangars.LoadFromFile()) platform::Log::Error("the hangar catalogue: " + hangars.Error());
    if (!links.LoadFromFile()) platform::Log::Warning("Links: " + links.Error());
    return true;
}

}  // namespace propwash
