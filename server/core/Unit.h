#pragma once

namespace propwash::server {

// The value of a call that succeeded with nothing to return.
struct Unit {
    bool operator==(const Unit&) const = default;
};

}  // namespace propwash::server
