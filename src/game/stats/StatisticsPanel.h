#pragma once

#include <utility>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
}

class HangarsStatistics;
class PlaneStatistics;
class PlayerStatistics;

// The three tabs of the statistics window (player, planes, hangars). The selected tab's button is
// white, the others black. Choosing the player tab always refreshes it; the other two tabs only
// switch views.
class StatisticsPanel : public platform::Component {
public:
    void Awake() override;

    void OnPlayerStatisticsButtonClicked();
    void OnPlaneStatisticsButtonClicked();
    void OnHangarStatisticsButtonClicked();

    // The tabs' views and their buttons.
    struct Links {
        platform::Ref<platform::GameObject> planeStatisticsPanel;
        platform::Ref<platform::GameObject> playerStatisticsPanel;
        platform::Ref<platform::GameObject> hangarsStatisticsPanel;
        platform::Ref<platform::GameObject> planeStatisticsButton;
        platform::Ref<platform::GameObject> playerStatisticsButton;
        platform::Ref<platform::GameObject> hangarStatisticButton;
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    void TakeLinks();
    void SetPanels(bool player, bool hangars, bool planes);

    Links _links;
    platform::Ref<PlaneStatistics> _planeStatistics;
    platform::Ref<HangarsStatistics> _hangarsStatistic;
    platform::Ref<PlayerStatistics> _playerStatistics;
};

}  // namespace propwash
