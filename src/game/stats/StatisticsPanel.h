#pragma once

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

private:
    friend class MenuSceneBuilder;

    void TakeLinks();
    void SetPanels(bool player, bool hangars, bool planes);

    platform::Ref<platform::GameObject> _planeStatisticsPanel;
    platform::Ref<platform::GameObject> _playerStatisticsPanel;
    platform::Ref<platform::GameObject> _hangarsStatisticsPanel;
    platform::Ref<platform::GameObject> _planeStatisticsButton;
    platform::Ref<platform::GameObject> _playerStatisticsButton;
    platform::Ref<platform::GameObject> _hangarStatisticButton;
    platform::Ref<PlaneStatistics> _planeStatistics;
    platform::Ref<HangarsStatistics> _hangarsStatistic;
    platform::Ref<PlayerStatistics> _playerStatistics;
};

}  // namespace propwash
