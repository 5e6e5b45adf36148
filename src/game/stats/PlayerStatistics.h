#pragma once

#include <array>
#include <string>
#include <utility>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
}

class ContainerLoot;
class HangarsStatistics;

// The player tab of the statistics window: eighteen labels of career totals, averages, the
// favourite plane and the pilot rating, read from the saved statistics every time it is filled.
class PlayerStatistics : public platform::Component {
public:
    static constexpr int kLabelCount = 18;

    void Awake() override;
    void UpdatePlayerStatistics();

    // The plane with the most flight time; the lowest id on a tie, plane 0 when nothing was flown.
    int FavouritePlane() const;
    // The career's points per second of flight times 20, as the label shows it ("0" format).
    static std::string PilotRating(float totalScore, float totalTime);
    // The texts of the eighteen labels, in order.
    std::array<std::string, kLabelCount> Texts() const;

    struct Links {
        platform::Ref<platform::GameObject> parent;  // holds the eighteen labels
        int planesNumber = 0;                        // planes in the catalogue, by id from 0
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    void TakeLinks();
    float HangarsOpened() const;

    Links _links;
    platform::Ref<ContainerLoot> _containerLoot;
    platform::Ref<HangarsStatistics> _hangarsStatistics;
};

}  // namespace propwash
