/*
 * Switches the statistics window between its three views: a click handler picks one tab, and
 * SetPanels shows that view, hides the other two and colours the buttons to match. The open tab is
 * not stored; the plane and hangar handlers ask their views whether they are already shown. Awake
 * takes the sibling components first, because the player tab it opens on is filled through them.
 */
#include "game/stats/StatisticsPanel.h"

#include "engine/GameObject.h"
#include "game/stats/HangarsStatistics.h"
#include "game/stats/PlaneStatistics.h"
#include "game/stats/PlayerStatistics.h"
#include "ui/Image.h"

namespace propwash {

using platform::Color;

namespace {

void Mark(const platform::Ref<platform::GameObject>& button, bool selected) {
    if (!button) return;
    if (auto* image = button->GetComponent<platform::Image>()) image->color = selected ? Color::White() : Color::Black();
}

void Show(const platform::Ref<platform::GameObject>& view, bool shown) {
    if (view) view->SetActive(shown);
}

bool Shown(const platform::Ref<platform::GameObject>& view) { return view && view->activeSelf(); }

}  // namespace

void StatisticsPanel::Awake() {
    TakeLinks();
    OnPlayerStatisticsButtonClicked();
    // Filled once here, as the hangar button does not refresh these figures.
    if (_hangarsStatistic) _hangarsStatistic->UpdateHangarsStatistics();
}

void StatisticsPanel::TakeLinks() {
    _planeStatistics = GetComponent<PlaneStatistics>();
    _hangarsStatistic = GetComponent<HangarsStatistics>();
    _playerStatistics = GetComponent<PlayerStatistics>();
}

void StatisticsPanel::OnPlayerStatisticsButtonClicked() {
    SetPanels(true, false, false);
    if (_playerStatistics) _playerStatistics->UpdatePlayerStatistics();
}

void StatisticsPanel::OnPlaneStatisticsButtonClicked() {
    if (!Shown(_links.planeStatisticsPanel)) SetPanels(false, false, true);
}

void StatisticsPanel::OnHangarStatisticsButtonClicked() {
    if (!Shown(_links.hangarsStatisticsPanel)) SetPanels(false, true, false);
}

// Each caller passes exactly one true, which keeps a single view open and a single button white.
// Mind the order: player, hangars, planes.
void StatisticsPanel::SetPanels(bool player, bool hangars, bool planes) {
    Show(_links.playerStatisticsPanel, player);
    Show(_links.hangarsStatisticsPanel, hangars);
    Show(_links.planeStatisticsPanel, planes);
    Mark(_links.playerStatisticsButton, player);
    Mark(_links.hangarStatisticButton, hangars);
    Mark(_links.planeStatisticsButton, planes);
}

}  // namespace propwash
