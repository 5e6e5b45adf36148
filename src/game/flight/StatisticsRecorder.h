#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/flight/FlightResult.h"
#include "game/flight/FlightView.h"

namespace propwash {

class TasksRecorder;
class TrialsRecorder;

// Measures a flight's distance and time while it runs; when it ends, adds the flight to the saved
// statistics of the plane and of the player (only while recording is switched on) and always passes
// the figures on to the task and trial progress. Lives on the flight controller's object.
class StatisticsRecorder : public platform::Component {
public:
    void Start() override;

    float GetDistance() const { return _distance; }  // metres
    float GetTime() const { return _time; }          // seconds
    // Stops the distance and time collector (the flight controller calls it at the crash).
    void StopStatisticsCollector();
    // The crash's figures, handed over by the flight controller.
    void FinishGame(const FlightResult& result);
    // score, speed in km/h at the crash, the flown plane, coins earned, opponents passed.
    void FinishGame(float score, float speed, int id, float money, float bypassedPlanes) {
        FinishGame(FlightResult{score, speed, id, money, bypassedPlanes});
    }

    static constexpr float kTickSeconds = 0.1f;
    static constexpr float kKmhToMetresPerTick = 36.0f;  // km/h ÷ 36 = metres in 0.1 s

private:
    void StatisticsCollector();
    void RecordStatistics(const FlightResult& result);

    float _distance = 0.0f;
    float _time = 0.0f;
    FlightView _flight;
    platform::Ref<TasksRecorder> _tasksRecorder;
    platform::Ref<TrialsRecorder> _trialsRecorder;
    platform::RoutineHandle _collector;
};

}  // namespace propwash
