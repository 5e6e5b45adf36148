/*
 * Stacks a level label, a progress bar, a percentage and a metres line in a modal window, with a
 * fixed hint near its foot. The changing widgets start empty and are handed as links to a
 * PlaneLvlPanel component on the modal's outer panel. The menu gets that same panel and the close
 * button's handler.
 */
#include "scenes/menu/LevelPanelBuilder.h"

#include <utility>

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/menu/PlaneLvlPanel.h"
#include "scenes/WidgetKit.h"
#include "scenes/menu/MenuPanelKit.h"
#include "scenes/menu/MenuSceneParts.h"
#include "ui/Label.h"
#include "ui/Slider.h"

namespace propwash {

using art::Palette;
using platform::Color;
using platform::GameObject;
using W = WidgetKit;
using K = MenuPanelKit;

namespace {

const char* const kLevelHint =
    "Опыт — это метры, которые вы пролетели на этом самолёте. Чем выше уровень, тем больше монет за полёт.";

}  // namespace

void LevelPanelBuilder::Build(GameObject& canvas, MenuSceneParts& parts) {
    GameObject& window = W::Modal("PlaneLvlPanel", canvas, {1200.0f, 780.0f}, "Уровень самолёта");
    // The component sits on the window's parent, the object stored for the menu below, so one
    // object both carries the logic and is shown or hidden.
    auto* panel = window.parent()->AddComponent<PlaneLvlPanel>();
    PlaneLvlPanel::Links links;
    // Offsets run down from the window's top edge. The header divider lies at 0.17 * 780 = 132.6,
    // so a label starting at 150 stays clear of it.
    links.lvlText = &W::AddLabel(W::Widget("LvlText", window, {0.5f, 1.0f}, {0.0f, -150.0f}, {1000.0f, 100.0f}), "",
                                 72.0f, Color::White());
    GameObject& bar = W::Widget("ExperienceSlider", window, {0.5f, 1.0f}, {0.0f, -290.0f}, {980.0f, 56.0f});
    // Not interactable: the slider shows the level's progress as a bar.
    auto* slider = &W::AddSlider(bar);
    slider->interactable = false;
    slider->trackColor = Palette::kProgressTrack;
    slider->fillColor = Palette::kExperienceFill;
    links.experienceSlider = slider;
    links.percentText = &W::AddLabel(W::Widget("PercentText", window, {0.5f, 1.0f}, {0.0f, -360.0f}, {600.0f, 70.0f}),
                                     "", 44.0f, Palette::kTitle);
    links.experienceText =
        &W::AddLabel(W::Widget("ExperienceText", window, {0.5f, 1.0f}, {0.0f, -440.0f}, {1000.0f, 70.0f}), "", 40.0f,
                     Palette::kText);
    W::AddLabel(W::Widget("Hint", window, {0.5f, 0.0f}, {0.0f, 170.0f}, {1000.0f, 110.0f}), kLevelHint, 28.0f,
                Palette::kMuted);
    // The links are moved away here, so every widget has to be noted before this line.
    panel->SetLinks(std::move(links));
    K::CloseButton(window, "OnPlaneLvlEscapeButtonClick", K::Call(parts.menu, &Menu::OnPlaneLvlEscapeButtonClick));
    parts.menuLinks.panels.planeLvlPanel = window.parent();
}

}  // namespace propwash
