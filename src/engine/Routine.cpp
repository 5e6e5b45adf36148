/*
 * Records a re-arm request, which RoutineScheduler::RunDue reads once the body returns; a later
 * call in the same run replaces it.
 */
#include "engine/Routine.h"

namespace propwash::platform {

void Routine::Again(float seconds) {
    _rearmed = true;
    _againSeconds = seconds;
}

}  // namespace propwash::platform
