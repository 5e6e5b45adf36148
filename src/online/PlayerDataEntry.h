#pragma once

#include <string>

namespace propwash::platform {

// One per-player data entry as the backend stores it.
struct PlayerDataEntry {
    std::string value;        // the entry's text (the game stores JSON records)
    std::string lastUpdated;  // ISO 8601 UTC, e.g. "2026-12-23T03:48:28.000Z"

    bool operator==(const PlayerDataEntry&) const = default;
};

}  // namespace propwash::platform
