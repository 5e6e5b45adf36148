/*
 * Turns a finished flight into progress for the saved daily and weekly task slots. Start reads
 * each slot's kind once and starts a repeating tick that sorts distance and score into a slow and
 * a fast band; FinishGame stops the tick and adds one amount per slot. WeekAmount, DayAmount and
 * SpeedBandAmount form a chain, the first two passing on the kinds they do not handle. Start has
 * to run before FinishGame, because an unloaded slot holds kind 0, which counts as distance.
 */
#include "game/flight/TasksRecorder.h"

#include "game/flight/FiniteNumber.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"

namespace propwash {
namespace {

// Task kinds as the task catalogue numbers them.
namespace taskKind {
constexpr int FlyDistance = 0;
constexpr int GainPoints = 1;
constexpr int GainCoins = 2;
constexpr int FastDistance = 3;
constexpr int FastPoints = 4;
constexpr int SpendTime = 6;
constexpr int SlowDistance = 7;
constexpr int SlowPoints = 8;
constexpr int MakeFlights = 9;
constexpr int CoinsFromFlights = 12;
}  // namespace taskKind

constexpr float kScorePerCoin = 50.0f;

void AddToSlot(const IndexedKey<ProtectedFloat>& progress, int slot, float amount) {
    // The amount is added to what earlier flights left under the slot's key; an amount of 0 still
    // rewrites the entry.
    const ProtectedFloat key = progress[slot];
    PlayerPrefsSafe::SetFloat(key, FiniteNumber::Sum(PlayerPrefsSafe::GetFloat(key), amount));
}

}  // namespace

void TasksRecorder::Start() {
    for (int slot = 0; slot < kSlots; ++slot) {
        _dayTasks[slot] = PlayerPrefsSafe::GetInt(keys::DayTaskId[slot]);
        _weekTasks[slot] = PlayerPrefsSafe::GetInt(keys::WeekTaskId[slot]);
    }
    _speedRoutine = StartRoutine(kTickSeconds, [this](platform::Routine& routine) {
        SpeedTick();
        routine.Again(kTickSeconds);
    });
}

void TasksRecorder::SpeedTick() {
    const FlightView& flight = _links.flight;
    // Without a flight this tick adds nothing, but the routine goes on repeating.
    if (!flight) return;
    const float speed = flight.CurrentSpeed();
    if (speed < kFastSpeed) {
        // At 360 km/h one tick adds 360 / 36 = 10 metres to the slow band.
        _minSpeedDistance = FiniteNumber::Sum(_minSpeedDistance, speed / 36.0f);
        _minSpeedScores = FiniteNumber::Sum(_minSpeedScores, flight.ScoresToTasksRecorder());
    } else if (speed > kFastSpeed) {
        _maxSpeedDistance = FiniteNumber::Sum(_maxSpeedDistance, speed / 36.0f);
        _maxSpeedScores = FiniteNumber::Sum(_maxSpeedScores, flight.ScoresToTasksRecorder());
    }
}

void TasksRecorder::FinishGame(float distance, float scores, float time, float money) {
    // The tick stops first, so the band totals stay fixed while the slots read them.
    StopRoutine(_speedRoutine);
    const Flight flight{distance, scores, time, money};
    for (int slot = 0; slot < kSlots; ++slot) AddToSlot(keys::CompletedDayTask, slot, DayAmount(_dayTasks[slot], flight));
    for (int slot = 0; slot < kSlots; ++slot) {
        AddToSlot(keys::CompletedWeekTask, slot, WeekAmount(_weekTasks[slot], flight));
    }
}

float TasksRecorder::DayAmount(int kind, const Flight& flight) const {
    switch (kind) {
        case taskKind::FlyDistance: return flight.distance;
        case taskKind::GainPoints: return flight.scores;
        case taskKind::GainCoins: return flight.money;  // the coins earned, level bonus included
        case taskKind::SpendTime: return flight.time;
        case taskKind::MakeFlights: return 1.0f;
        // A score of 1000 counts as 20 coins here, whatever money the flight brought in.
        case taskKind::CoinsFromFlights: return flight.scores / kScorePerCoin;
        default: return SpeedBandAmount(kind);
    }
}

float TasksRecorder::WeekAmount(int kind, const Flight& flight) const {
    // A weekly coins task counts score / 50, without the level bonus.
    if (kind == taskKind::GainCoins) return flight.scores / kScorePerCoin;
    return DayAmount(kind, flight);
}

float TasksRecorder::SpeedBandAmount(int kind) const {
    switch (kind) {
        case taskKind::FastDistance: return _maxSpeedDistance;
        case taskKind::FastPoints: return _maxSpeedScores;
        case taskKind::SlowDistance: return _minSpeedDistance;
        case taskKind::SlowPoints: return _minSpeedScores;
        default: return 0.0f;  // hangar kinds and unknown kinds: flights add nothing
    }
}

}  // namespace propwash
