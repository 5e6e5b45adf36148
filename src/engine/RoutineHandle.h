#pragma once

#include <cstdint>

namespace propwash::platform {

// Names one routine for its whole life, re-arms included. A default handle names nothing.
struct RoutineHandle {
    std::uint64_t id = 0;

    bool valid() const { return id != 0; }
    explicit operator bool() const { return valid(); }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// Which clock a routine waits on: game time stands still at time scale 0, real time never does.
enum class TimeKind { Game, Real };

}  // namespace propwash::platform
