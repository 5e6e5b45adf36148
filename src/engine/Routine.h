#pragma once

#include "engine/RoutineHandle.h"

namespace propwash::platform {

class Component;

// What a routine's body receives when it runs: a view of the running routine. Call Again to
// "start a fresh copy of itself": the same handle waits again, measured from this run's due time,
// so a 0.1 s routine ticks ten times per second of its clock whatever the frame rate.
class Routine {
public:
    RoutineHandle handle() const { return _handle; }
    Component& owner() const { return *_owner; }
    TimeKind kind() const { return _kind; }
    // The time (seconds on the routine's clock) at which this run fell due; the frame may be later.
    double dueTime() const { return _dueTime; }

    // Re-arms the routine for seconds after dueTime(). A wait of 0 or less runs on the next frame.
    void Again(float seconds);
    bool rearmed() const { return _rearmed; }

private:
    friend class RoutineScheduler;
    Routine(RoutineHandle handle, Component& owner, TimeKind kind, double dueTime)
        : _handle(handle), _owner(&owner), _kind(kind), _dueTime(dueTime) {}

    RoutineHandle _handle;
    Component* _owner;
    TimeKind _kind;
    double _dueTime;
    bool _rearmed = false;
    float _againSeconds = 0.0f;
};

}  // namespace propwash::platform
