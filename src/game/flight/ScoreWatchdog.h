#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/flight/FlightView.h"

namespace propwash {

// Watches the flight's score for edits made from outside the game (a memory editor). The score
// routine hands it every score it reaches; it keeps its own copy, masked so that a search for the
// score's value does not find it, and each frame compares the live score with that copy. A mismatch
// adds 1 to the saved "antiCheatTriggers" and adopts the live score, so one edit counts once. It only
// counts: the flight goes on unchanged.
class ScoreWatchdog : public platform::Component {
public:
    void Awake() override;
    void Update() override;

    // The score routine has legitimately reached `score`.
    void Accept(float score);
    int Alarms() const { return _alarms; }

private:
    void Guard(float score);
    bool GuardedCopy(float& score) const;

    FlightView _flight;
    std::uint32_t _mask = 0;
    std::uint32_t _maskedBits = 0;
    std::uint32_t _check = 0;  // the plain bits turned and inverted: a copy that was itself edited fails
    int _alarms = 0;
};

}  // namespace propwash
