#pragma once

#include <array>
#include <span>
#include <utility>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/flight/FlightView.h"
#include "game/save/IndexedKey.h"

namespace propwash {

// Advances the daily and general (monthly) trial progress of the flown plane with a finished flight.
// Slots that belong to another plane are neither changed nor rewritten.
class TrialsRecorder : public platform::Component {
public:
    static constexpr int kDaySlots = 4;
    static constexpr int kGeneralSlots = 5;

    void Start() override;
    // distance in metres, scores the flight's score, time in seconds.
    void FinishGame(float distance, float scores, float time);

    struct Links {
        FlightView flight;
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    struct Flight {
        float distance, scores, time;
    };

    static float Amount(int kind, const Flight& flight);
    void AddToSlots(const IndexedKey<ProtectedFloat>& progressKey, std::span<const int> kinds, std::span<const int> planes,
                    const Flight& flight) const;

    Links _links;
    std::array<int, kDaySlots> _dayTrials{};
    std::array<int, kGeneralSlots> _generalTrials{};
    std::array<int, kDaySlots> _dayPlanesId{};
    std::array<int, kGeneralSlots> _generalPlanesId{};
};

}  // namespace propwash
