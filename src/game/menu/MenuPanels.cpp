/*
 * Runs the panels over the menu from one table of rules, so Open and Close hold a single sequence
 * and a panel's differences sit in its row. Both work through the steps the menu hands over. Those
 * functions must be set before use, because calling an empty std::function throws; only the
 * onShown entries are tested first. Escape closes panels through Close, so the reload and the
 * plane's return happen there too, while the shop's own windows are merely hidden.
 */
#include "game/menu/MenuPanels.h"

#include "engine/GameObject.h"

namespace propwash {

using platform::GameObject;

namespace {

// A panel that was not linked reads as hidden, and Show skips it, so unlinked panels need no
// checks elsewhere.
bool IsShown(const platform::Ref<GameObject>& panel) { return panel && panel->activeSelf(); }

void Show(const platform::Ref<GameObject>& panel, bool shown) {
    if (panel) panel->SetActive(shown);
}

}  // namespace

// The panels are named by pointers to members of Links, so one static table serves any MenuPanels;
// each object resolves them against its own _links.
struct MenuPanels::PanelRule {
    platform::Ref<GameObject> Links::*panel = nullptr;
    bool needsLogin = false;
    bool saves = true;   // opening saves
    bool sends = false;  // opening and closing send the cloud record
    bool planeOffFirst = false;
    platform::Ref<GameObject> Links::*alsoHides = nullptr;  // closing hides it too
};

const MenuPanels::PanelRule& MenuPanels::RuleOf(Panel panel) {
    // Rows are picked by enum value, so they must stay in the order of Panel: Changelog is 7 and
    // takes the eighth row. A missing row would leave a null member pointer to be dereferenced.
    static const std::array<PanelRule, kPanelCount> rules{{
        {.panel = &Links::shopBg, .needsLogin = true, .sends = true},
        {.panel = &Links::tasksBg, .needsLogin = true, .sends = true},
        {.panel = &Links::trialsBg, .needsLogin = true, .sends = true},
        {.panel = &Links::statisticsBg},
        {.panel = &Links::playerStatisticsBg},
        {.panel = &Links::aviatecaBg},
        {.panel = &Links::settingsBg},
        {.panel = &Links::changelogPanel, .alsoHides = &Links::settingsBg},
        {.panel = &Links::planeLvlPanel, .saves = false, .planeOffFirst = true},
    }};
    return rules[static_cast<std::size_t>(panel)];
}

platform::Ref<GameObject>& MenuPanels::PanelObject(Panel panel) { return _links.*RuleOf(panel).panel; }

const platform::Ref<GameObject>& MenuPanels::PanelObject(Panel panel) const { return _links.*RuleOf(panel).panel; }

void MenuPanels::Open(Panel panel) {
    const PanelRule& rule = RuleOf(panel);
    if (rule.needsLogin && !_steps.isLogged()) {
        _steps.refuse();
        return;
    }
    if (rule.planeOffFirst) _steps.showPlane(false);
    if (rule.saves) _steps.save();
    if (rule.sends) _steps.send();
    Show(PanelObject(panel), true);
    // Runs once the panel is active, so the step can fill a panel that is already up.
    if (const auto& onShown = _steps.onShown[static_cast<std::size_t>(panel)]) onShown();
    if (!rule.planeOffFirst) _steps.showPlane(false);
}

void MenuPanels::Close(Panel panel) {
    const PanelRule& rule = RuleOf(panel);
    // A purchase confirmation left active would keep AnyShown true after the shop is gone.
    if (panel == Panel::Shop) CloseShopWindows();
    if (rule.alsoHides) Show(_links.*rule.alsoHides, false);
    Show(PanelObject(panel), false);
    // The reload comes before the send, so the record goes out after the state has been read back.
    _steps.load();
    if (rule.sends) _steps.send();
    _steps.showPlane(true);
}

bool MenuPanels::Shown(Panel panel) const { return IsShown(PanelObject(panel)); }

bool MenuPanels::AnyShown() const {
    for (std::size_t i = 0; i < kPanelCount; ++i) {
        if (Shown(static_cast<Panel>(i))) return true;
    }
    return IsShown(_links.acceptBuyingWindow) || IsShown(_links.acceptBuyingByCouponsWindow);
}

void MenuPanels::CloseShopWindows() {
    for (const auto* window : {&_links.acceptBuyingWindow, &_links.acceptBuyingByCouponsWindow,
                               &_links.acceptCaseBuyingWindow, &_links.chancesPanel}) {
        Show(*window, false);
    }
}

void MenuPanels::Escape() {
    // Changelog stands before Settings because closing it hides the settings as well: one press
    // clears both. The shop is handled below, since its windows must go first.
    constexpr Panel kClosedFirst[] = {Panel::Statistics, Panel::Tasks,    Panel::PlayerStatistics, Panel::Aviateca,
                                      Panel::Changelog,  Panel::Settings, Panel::PlaneLvl};
    for (const Panel panel : kClosedFirst) {
        if (Shown(panel)) {
            Close(panel);
            return;
        }
    }
    // While the results panel is up the shop does not count as alone, and no branch below hides
    // that panel, so with nothing else open the press does nothing.
    const bool shopOnly = Shown(Panel::Shop) && !IsShown(_links.resultsPanel) && !IsShown(_links.acceptBuyingWindow) &&
                          !IsShown(_links.acceptBuyingByCouponsWindow) && !IsShown(_links.acceptCaseBuyingWindow) &&
                          !IsShown(_links.chancesPanel);
    if (shopOnly) {
        Close(Panel::Shop);
    } else if (Shown(Panel::Shop) && IsShown(_links.chancesPanel)) {
        Show(_links.chancesPanel, false);
    } else if (IsShown(_links.acceptCaseBuyingWindow)) {
        Show(_links.acceptCaseBuyingWindow, false);
    } else if (IsShown(_links.acceptBuyingWindow)) {
        Show(_links.acceptBuyingWindow, false);
    } else if (IsShown(_links.acceptBuyingByCouponsWindow)) {
        Show(_links.acceptBuyingByCouponsWindow, false);
    }
}

}  // namespace propwash
