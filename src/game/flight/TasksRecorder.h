#pragma once

#include <array>
#include <utility>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/flight/FlightView.h"

namespace propwash {

// Advances the daily and weekly task progress with a finished flight. While the flight runs it
// splits distance and score into what was gained below and above 500 km/h; at the end it adds the
// amount each slot's kind asks for to every slot's saved progress (slots already done included).
class TasksRecorder : public platform::Component {
public:
    static constexpr int kSlots = 4;
    static constexpr float kTickSeconds = 0.1f;
    static constexpr float kFastSpeed = 500.0f;  // km/h: the line between slow and fast flying

    void Start() override;
    // distance in metres, scores the flight's score, time in seconds, money the coins it earned.
    void FinishGame(float distance, float scores, float time, float money);

    float SlowDistance() const { return _minSpeedDistance; }
    float FastDistance() const { return _maxSpeedDistance; }
    float SlowScores() const { return _minSpeedScores; }
    float FastScores() const { return _maxSpeedScores; }

    struct Links {
        FlightView flight;
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    struct Flight {
        float distance, scores, time, money;
    };

    void SpeedTick();
    float DayAmount(int kind, const Flight& flight) const;
    float WeekAmount(int kind, const Flight& flight) const;
    float SpeedBandAmount(int kind) const;

    Links _links;
    std::array<int, kSlots> _dayTasks{};
    std::array<int, kSlots> _weekTasks{};
    float _minSpeedDistance = 0.0f;
    float _maxSpeedDistance = 0.0f;
    float _minSpeedScores = 0.0f;
    float _maxSpeedScores = 0.0f;
    platform::RoutineHandle _speedRoutine;
};

}  // namespace propwash
