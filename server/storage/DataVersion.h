#pragma once

#include <cstdint>

namespace propwash::server {

// One earlier version of a player's "Data" entry kept in the save history.
struct DataVersion {
    std::int64_t id = 0;         // assigned by the store, grows with every version kept
    std::int64_t savedAtMs = 0;  // when that version was written
    std::int64_t bytes = 0;
};

}  // namespace propwash::server
