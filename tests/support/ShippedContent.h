#pragma once

#include <string>

#include "game/content/GameContent.h"

namespace propwash::testing {

// The content of data/, loaded once for the whole test program, as the game loads it at start-up.
inline const GameContent& ShippedContent() {
    static const GameContent content = [] {
        GameContent loaded;
        std::string error;
        loaded.Load(error);
        return loaded;
    }();
    return content;
}

}  // namespace propwash::testing
