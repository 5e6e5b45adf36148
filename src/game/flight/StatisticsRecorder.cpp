/*
 * Measures a flight's distance and time, and at its end adds them with the flight's result to the
 * saved totals. The routine begun in Start adds one tick at a time to _distance and _time until
 * StopStatisticsCollector ends it; FinishGame reads both but does not stop the routine. The saved
 * switch governs only RecordStatistics: the tasks and trials recorders get the figures either way.
 */
#include "game/flight/StatisticsRecorder.h"

#include "game/flight/FiniteNumber.h"
#include "game/flight/GameManager.h"
#include "game/flight/TasksRecorder.h"
#include "game/flight/TrialsRecorder.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"

namespace propwash {
namespace {

void Add(const ProtectedFloat& key, float amount) {
    PlayerPrefsSafe::SetFloat(key, FiniteNumber::Sum(PlayerPrefsSafe::GetFloat(key), amount));
}

// Books the same amount under the plane and under the player, so both totals grow together.
void AddForPlane(const IndexedKey<ProtectedFloat>& planeKey, int id, const ProtectedFloat& playerKey, float amount) {
    Add(planeKey[id], amount);
    Add(playerKey, amount);
}

// A best value is replaced only by a strictly greater one.
void KeepBest(const ProtectedFloat& key, float value) {
    // A NaN fails this comparison, so it can't replace a stored best.
    if (value > PlayerPrefsSafe::GetFloat(key)) PlayerPrefsSafe::SetFloat(key, value);
}

}  // namespace

void StatisticsRecorder::Start() {
    if (GameManager* manager = GetComponent<GameManager>()) _flight = manager->View();
    _tasksRecorder = GetComponent<TasksRecorder>();
    _trialsRecorder = GetComponent<TrialsRecorder>();
    _collector = StartRoutine(kTickSeconds, [this](platform::Routine& routine) {
        StatisticsCollector();
        routine.Again(kTickSeconds);
    });
}

void StatisticsRecorder::StatisticsCollector() {
    const float speed = _flight ? _flight.CurrentSpeed() : 0.0f;
    // The speed at the tick stands for the whole tick. Without a flight the distance stays as it
    // is while the time runs on.
    _distance = FiniteNumber::Sum(_distance, speed / kKmhToMetresPerTick);
    _time += kTickSeconds;
}

void StatisticsRecorder::StopStatisticsCollector() { StopRoutine(_collector); }

void StatisticsRecorder::FinishGame(const FlightResult& result) {
    if (PlayerPrefsSafe::GetBool(keys::IsRecordingStatistics)) RecordStatistics(result);
    if (_tasksRecorder) _tasksRecorder->FinishGame(_distance, result.score, _time, result.earned);
    if (_trialsRecorder) _trialsRecorder->FinishGame(_distance, result.score, _time);
}

void StatisticsRecorder::RecordStatistics(const FlightResult& result) {
    const int id = result.idPlayerPlane;
    if (_flight && _flight.IsRainy()) AddForPlane(keys::RainyGames, id, keys::TotalRainyGames, 1.0f);
    AddForPlane(keys::TotalTime, id, keys::TotalTimePlayer, _time);
    AddForPlane(keys::TotalScore, id, keys::TotalScorePlayer, result.score);
    // The best score is kept per plane only, while the best distance is also kept for the player.
    KeepBest(keys::TopScore[id], result.score);
    // One speed is added per flight: 500 and 700 make 1200, which over the two games counted next
    // is an average of 600.
    AddForPlane(keys::TotalSpeed, id, keys::TotalSpeedPlayer, result.speed);
    AddForPlane(keys::TotalGames, id, keys::TotalGamesPlayer, 1.0f);
    AddForPlane(keys::TotalDistance, id, keys::TotalDistancePlayer, _distance);
    KeepBest(keys::TopDistance[id], _distance);
    KeepBest(keys::TopDistancePlayer, _distance);
    AddForPlane(keys::TotalMoney, id, keys::TotalMoneyPlayer, result.earned);
    AddForPlane(keys::BypassedPlanes, id, keys::TotalBypassedPlanes, result.bypassedPlanes);
}

}  // namespace propwash
