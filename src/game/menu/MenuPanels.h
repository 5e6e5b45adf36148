#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <utility>

#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
}

// The panels that open over the menu, how each opens and closes, and what the back key closes.
// Opening: a panel that needs a logged-in player is refused instead; then save, send, show, the
// panel's own step, plane off. Closing: hide (with the panel it was opened over), load, send, plane
// on. The level panel hides the plane first and saves nothing. What saving, sending and the plane
// mean is the menu's: it gives them as the steps.
class MenuPanels {
public:
    enum class Panel { Shop, Tasks, Trials, Statistics, PlayerStatistics, Aviateca, Settings, Changelog, PlaneLvl };
    static constexpr std::size_t kPanelCount = 9;

    struct Links {
        platform::Ref<platform::GameObject> shopBg;
        platform::Ref<platform::GameObject> tasksBg;
        platform::Ref<platform::GameObject> trialsBg;
        platform::Ref<platform::GameObject> statisticsBg;
        platform::Ref<platform::GameObject> playerStatisticsBg;
        platform::Ref<platform::GameObject> aviatecaBg;
        platform::Ref<platform::GameObject> settingsBg;
        platform::Ref<platform::GameObject> changelogPanel;
        platform::Ref<platform::GameObject> planeLvlPanel;
        // The shop's own windows: the purchase confirmations, the hangar chances and results.
        platform::Ref<platform::GameObject> acceptBuyingWindow;
        platform::Ref<platform::GameObject> acceptBuyingByCouponsWindow;
        platform::Ref<platform::GameObject> acceptCaseBuyingWindow;
        platform::Ref<platform::GameObject> chancesPanel;
        platform::Ref<platform::GameObject> resultsPanel;
    };

    // What opening and closing do around a panel.
    struct Steps {
        std::function<bool()> isLogged;
        std::function<void()> refuse;  // a panel that needs a logged-in player, without one
        std::function<void()> save;
        std::function<void()> load;
        std::function<void()> send;
        std::function<void(bool)> showPlane;
        std::array<std::function<void()>, kPanelCount> onShown;  // by panel; empty for none
    };

    MenuPanels() = default;
    MenuPanels(Links links, Steps steps) : _links(std::move(links)), _steps(std::move(steps)) {}

    void Open(Panel panel);
    void Close(Panel panel);
    bool Shown(Panel panel) const;
    // Whether any panel or shop window over the menu is shown.
    bool AnyShown() const;
    // One panel or shop window a press, the first shown in the back key's order; the trials and the
    // hangar results stay open.
    void Escape();

private:
    struct PanelRule;
    static const PanelRule& RuleOf(Panel panel);
    platform::Ref<platform::GameObject>& PanelObject(Panel panel);
    const platform::Ref<platform::GameObject>& PanelObject(Panel panel) const;
    void CloseShopWindows();

    Links _links;
    Steps _steps;
};

}  // namespace propwash
