/*
 * Holds the plane and hangar shape between saves and hands it to CloudRecord::Build.
 */
#include "game/save/CloudRecordBuilder.h"

#include <utility>

#include "game/save/CloudRecord.h"

namespace propwash {

CloudRecordBuilder::CloudRecordBuilder(std::vector<bool> builtInOwnership, int hangarKinds)
        : _builtInOwnership(std::move(builtInOwnership)), _hangarKinds(hangarKinds) {}

Data CloudRecordBuilder::Build(const DateTime& now) const {
    // Copied because the call refreshes the array in place.
    std::vector<bool> ownership = _builtInOwnership;
    return CloudRecord::Build(ownership, _hangarKinds, now);
}

}  // namespace propwash
