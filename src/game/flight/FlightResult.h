#pragma once

namespace propwash {

// The flight's figures the controller hands to the statistics at the crash.
struct FlightResult {
    float score = 0.0f;
    float speed = 0.0f;  // km/h at the crash
    int idPlayerPlane = 0;
    float earned = 0.0f;  // coins, level bonus included
    float bypassedPlanes = 0.0f;
};

}  // namespace propwash
