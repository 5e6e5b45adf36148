#pragma once

#include <cstdint>
#include <string>

namespace propwash::server {

// One per-player data entry as stored.
struct StoredDataEntry {
    std::string value;
    std::int64_t updatedAtUnixMs = 0;
};

}  // namespace propwash::server
