#include "scenes/menu/AviatecaPanelBuilder.h"

#include <string>

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/menu/ScreenShapeLayout.h"
#include "game/widgets/GridLayout.h"
#include "scenes/WidgetKit.h"
#include "scenes/menu/MenuPanelKit.h"
#include "scenes/menu/MenuSceneParts.h"
#include "scenes/menu/MenuTemplates.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace propwash {

using art::ButtonColor;
using art::Palette;
using platform::GameObject;
using platform::Ref;
using W = WidgetKit;
using K = MenuPanelKit;

namespace {
// Reference pixels between the inner rim and the cards' view: six columns still fit at 16:9.
constexpr float kCardsClearOfRim = 8.0f;
}  // namespace

void AviatecaPanelBuilder::Build(GameObject& canvas, MenuSceneParts& parts) {
    Aviateca::Links& aviateca = parts.aviatecaLinks;
    GameObject& window = K::WideModal("AviatecaPanel", canvas, "Авиатека");
    Ref<Aviateca> collection = parts.aviateca;
    platform::Button& sort =
        W::AddButton("SortButton", window, {0.0f, 1.0f}, {}, {520.0f, K::kHeaderButton.y}, ButtonColor::Blue,
                     std::string(Aviateca::kByDateAddedText), 32.0f, "ChangeSort", [collection] {
                         // The button's step: one order further.
                         if (collection) collection->ChangeSort(1);
                     });
    W::Pin(sort.gameObject(), W::InnerRimCorner({0.0f, 1.0f}), {0.0f, 1.0f},
           {K::kHeaderButtonInset, -K::kHeaderButtonDrop});
    aviateca.sortTypeText = &W::CaptionOf(sort);
    K::HeaderCloseButton(window, "OnAviatecaEscapeButtonClick",
                         K::Call(parts.menu, &Menu::OnAviatecaEscapeButtonClick));
    // Three rows of cards under the divider at full height, the view inside the rim (a share of the
    // window's width) at any width; the columns are centred in it.
    const float top = W::HeaderBottom(K::WindowHeight(window)) + 4.0f;
    GameObject& grid =
        K::ScrollingGrid("Cards", window, {W::kInnerRimX, 0.0f}, {1.0f - W::kInnerRimX, 1.0f}, kCardsClearOfRim, 48.0f,
                         kCardsClearOfRim, top, MenuTemplates::kCollectionCard, 0, false);
    grid.GetComponent<GridLayout>()->spacing = {12.0f, 12.0f};
    grid.GetComponent<GridLayout>()->centerColumns = true;
    // A narrow header has no room for the title between the sort button and the arrows.
    parts.layout->AddWideOnly(*window.FindChild("Title"));
    // Left of the close button, centred on it.
    K::ScrollButtons(window, *grid.parent(), {1.0f, 1.0f}, {}, MenuTemplates::kCollectionCard.y + 12.0f, *parts.layout);
    const float arrowsRight = -(K::kHeaderButtonInset + K::kHeaderButton.x + 24.0f);
    const float arrowsDrop = -(K::kHeaderButtonDrop + (K::kHeaderButton.y - K::kScrollButton.y) * 0.5f);
    W::Pin(*window.FindChild("ScrollUpButton"), W::InnerRimCorner({1.0f, 1.0f}), {1.0f, 1.0f},
           {arrowsRight - K::kScrollButton.x - K::kScrollButtonGap, arrowsDrop});
    W::Pin(*window.FindChild("ScrollDownButton"), W::InnerRimCorner({1.0f, 1.0f}), {1.0f, 1.0f},
           {arrowsRight, arrowsDrop});
    K::CompactScrollButtons(*window.FindChild("ScrollDownButton")->parent(), *parts.layout);
    aviateca.parent = &grid;
    aviateca.planeFrame = MenuTemplates::CollectionCard();
    parts.menuLinks.panels.aviatecaBg = window.parent();
}

}  // namespace propwash
