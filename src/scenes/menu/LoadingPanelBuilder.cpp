/*
 * Covers the canvas with a panel holding a title and a text line for advice, and leaves it hidden.
 * The menu's links get the panel and the label.
 */
#include "scenes/menu/LoadingPanelBuilder.h"

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "scenes/WidgetKit.h"
#include "scenes/menu/MenuSceneParts.h"
#include "ui/Label.h"

namespace propwash {

using art::Palette;
using platform::GameObject;
using W = WidgetKit;
using Clicks = WidgetKit::Clicks;

void LoadingPanelBuilder::Build(GameObject& canvas, MenuSceneParts& parts) {
    GameObject& panel = W::Filling("LoadingPanel", canvas);
    // Catches clicks, so the menu's buttons behind the panel can't be pressed while it is shown.
    W::AddImage(panel, nullptr, Palette::kBar, Clicks::Catch);
    W::AddLabel(W::Widget("Title", panel, {0.5f, 0.5f}, {0.0f, 160.0f}, {1200.0f, 120.0f}), "Загрузка…", 80.0f,
                Palette::kTitle);
    GameObject& tip = W::Widget("AdvicesText", panel, {0.5f, 0.5f}, {0.0f, -90.0f}, {1300.0f, 300.0f});
    auto& label = W::AddLabel(tip, "", 40.0f, Palette::kText);
    // Lets the advice carry markup, so a literal tag in it is not shown as plain text.
    label.richText = true;
    parts.menuLinks.advicesText = &label;
    parts.menuLinks.loadingBg = &panel;
    panel.SetActive(false);
}

}  // namespace propwash
