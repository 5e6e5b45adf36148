#pragma once

#include <memory>
#include <utility>

#include "game/flight/FlightModel.h"

namespace propwash {

// What the flight's other components read of the flight while it runs, without reaching the
// controller: its speed, score, plane and flags. It reads as gone (false) once the controller that
// gave it has been destroyed, like a Ref.
class FlightView {
public:
    FlightView() = default;
    FlightView(const FlightModel& model, std::weak_ptr<const void> alive) : _model(&model), _alive(std::move(alive)) {}

    explicit operator bool() const { return _model && !_alive.expired(); }

    float CurrentSpeed() const { return Model().currentSpeed; }
    float Score() const { return Model().score; }
    int IdPlayerPlane() const { return Model().idPlayerPlane; }
    float ControllAbility() const { return Model().controllAbility; }
    bool IsTheEnd() const { return Model().isTheEnd; }
    bool IsRainy() const { return Model().isRainy; }
    // What the next score tick would add at this moment.
    float ScoresToTasksRecorder() const { return flight::ScoreGain(Model()); }

private:
    const FlightModel& Model() const { return *_model; }

    const FlightModel* _model = nullptr;
    std::weak_ptr<const void> _alive;
};

}  // namespace propwash
