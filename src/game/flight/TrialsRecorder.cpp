/*
 * Adds a finished flight to the saved progress of the trials tied to the flown plane. Start loads
 * each slot's trial kind and plane id; FinishGame then sends the daily and the general set through
 * the same AddToSlots, which adds what Amount picks for the kind. Start has to run first, since
 * the loaded ids decide which slots match.
 */
#include "game/flight/TrialsRecorder.h"

#include "game/flight/FiniteNumber.h"
#include "game/flight/GameManager.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"

namespace propwash {
namespace {

// Trial kinds as the trial catalogue numbers them.
enum TrialKind : int { FlyDistance = 0, GainPoints = 1, GainCoins = 2, SpendTime = 3, MakeFlights = 4 };

constexpr float kScorePerCoin = 50.0f;

}  // namespace

void TrialsRecorder::Start() {
    for (int slot = 0; slot < kDaySlots; ++slot) {
        _dayTrials[slot] = PlayerPrefsSafe::GetInt(keys::DayTrialId[slot]);
        _dayPlanesId[slot] = PlayerPrefsSafe::GetInt(keys::DayTrialPlaneId[slot]);
    }
    for (int slot = 0; slot < kGeneralSlots; ++slot) {
        _generalTrials[slot] = PlayerPrefsSafe::GetInt(keys::GeneralTrialId[slot]);
        _generalPlanesId[slot] = PlayerPrefsSafe::GetInt(keys::GeneralTrialPlaneId[slot]);
    }
}

void TrialsRecorder::FinishGame(float distance, float scores, float time) {
    // The link supplies the flown plane's id; without it no slot can be matched, so nothing is
    // written.
    if (!_links.flight) return;
    const Flight flight{distance, scores, time};
    AddToSlots(keys::CompletedDayTrial, _dayTrials, _dayPlanesId, flight);
    AddToSlots(keys::CompletedGeneralTrial, _generalTrials, _generalPlanesId, flight);
}

void TrialsRecorder::AddToSlots(const IndexedKey<ProtectedFloat>& progressKey, std::span<const int> kinds,
                                std::span<const int> planes, const Flight& flight) const {
    // The length of kinds sets the slot count, so planes must be at least as long; one index
    // selects kind, plane and saved key.
    for (int slot = 0; slot < static_cast<int>(kinds.size()); ++slot) {
        if (planes[slot] != _links.flight.IdPlayerPlane()) continue;
        const ProtectedFloat key = progressKey[slot];
        PlayerPrefsSafe::SetFloat(key, FiniteNumber::Sum(PlayerPrefsSafe::GetFloat(key), Amount(kinds[slot], flight)));
    }
}

float TrialsRecorder::Amount(int kind, const Flight& flight) {
    switch (kind) {
        case FlyDistance: return flight.distance;
        case GainPoints: return flight.scores;
        case GainCoins: return flight.scores / kScorePerCoin;
        case SpendTime: return flight.time;
        case MakeFlights: return 1.0f;
        // An unknown kind adds 0, though the matching slot is still rewritten.
        default: return 0.0f;
    }
}

}  // namespace propwash
