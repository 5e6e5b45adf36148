#pragma once

#include <vector>

#include "base/DateTime.h"
#include "game/save/Data.h"

namespace propwash {

// Builds the cloud record from the saved state and the shape of the catalogue alone (the plane
// count with the ownership a new player starts with, and the hangar kinds the statistics carry), so
// that a save needs no live menu: the end of a flight sends the same record the menu would.
// Main thread only (the store is).
class CloudRecordBuilder {
public:
    CloudRecordBuilder() = default;
    CloudRecordBuilder(std::vector<bool> builtInOwnership, int hangarKinds);

    // The record of the saved state now; its ownership array starts from the built-in ownership.
    Data Build(const DateTime& now) const;

private:
    std::vector<bool> _builtInOwnership;
    int _hangarKinds = 0;
};

}  // namespace propwash
