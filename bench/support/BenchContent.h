#pragma once

#include <cstdlib>
#include <string>

#include "game/content/GameContent.h"
#include "shared/Log.h"

namespace propwash::bench {

// The content of data/, loaded once for the whole benchmark program; a benchmark cannot mean
// anything without it, so a load that fails ends the program with the reason.
inline const GameContent& ShippedContent() {
    static const GameContent content = [] {
        GameContent loaded;
        std::string error;
        if (!loaded.Load(error)) {
            Log::Error("bench: " + error);
            std::abort();
        }
        return loaded;
    }();
    return content;
}

}  // namespace propwash::bench
