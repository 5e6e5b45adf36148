#pragma once

#include <string>

namespace propwash::server {

// One per-player data entry as a client reads it.
struct PlayerDataValue {
    std::string value;
    std::string lastUpdated;  // ISO 8601 UTC with milliseconds, "2026-12-23T03:48:28.000Z"

    bool operator==(const PlayerDataValue&) const = default;
};

}  // namespace propwash::server
