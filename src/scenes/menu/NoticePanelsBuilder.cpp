/*
 * Lays three modal windows on the canvas and leaves the outer panel of each in the menu's links.
 * W::Modal returns the window itself; its parent is the panel that also carries the dim layer, so
 * the links take the parent. The gift window closes through its own NewYearGift component, while
 * the notice's button calls the menu.
 */
#include "scenes/menu/NoticePanelsBuilder.h"

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/menu/NewYearGift.h"
#include "scenes/WidgetKit.h"
#include "scenes/menu/MenuPanelKit.h"
#include "scenes/menu/MenuSceneParts.h"
#include "ui/Button.h"

namespace propwash {

using art::ButtonColor;
using platform::GameObject;
using W = WidgetKit;
using K = MenuPanelKit;

namespace {

// Says what works offline, and promises no login that the game cannot offer yet.
const char* const kWarningText =
    "Магазин, задания и испытания работают только после входа в аккаунт через интернет.\n\n"
    "Сейчас игра идёт офлайн: полёты, авиатека, статистика и настройки доступны.";

}  // namespace

void NoticePanelsBuilder::Build(GameObject& canvas, MenuSceneParts& parts) {
    Menu::Links& menu = parts.menuLinks;
    GameObject& gift = W::Modal("NewYearGiftWindow", canvas, {1000.0f, 640.0f}, "Новогодний подарок");
    GameObject& giftPanel = *gift.parent();
    auto* giftScript = giftPanel.AddComponent<NewYearGift>();
    giftScript->SetLinks({parts.menu});
    platform::Ref<NewYearGift> giftRef = giftScript;
    // A tap anywhere outside the window closes it: a clear layer over the dim one, under the window.
    GameObject& outside = W::Filling("Outside", giftPanel);
    // First among the siblings, so the window stays above it and a tap on the window does not
    // count as one outside.
    outside.SetAsFirstSibling();
    // Alpha 0 keeps the layer unseen; Clicks::Catch is what makes it take the tap.
    W::AddImage(outside, nullptr, platform::Color{1.0f, 1.0f, 1.0f, 0.0f}, W::Clicks::Catch);
    outside.AddComponent<platform::Button>()->SetHandler("OnNewYearGiftOutsideTapped",
                                                         K::Call(giftRef, &NewYearGift::Close));
    K::Body(gift, "Зимний ангар ждёт вас в магазине: одно открытие бесплатно!", 38.0f);
    // Placed 440 apart and 400 wide each, the two buttons leave a gap of 40.
    W::AddButton("OpenButton", gift, {0.5f, 0.0f}, {-220.0f, 40.0f}, {400.0f, 104.0f}, ButtonColor::Green, "Открыть",
                 42.0f, "OpenNewYearGift", K::Call(parts.menu, &Menu::OpenNewYearGift));
    W::AddButton("CloseButton", gift, {0.5f, 0.0f}, {220.0f, 40.0f}, {400.0f, 104.0f}, ButtonColor::Red, "Закрыть",
                 42.0f, "CloseNewYearGift", K::Call(giftRef, &NewYearGift::Close));
    menu.newYearGiftWindow = &giftPanel;

    GameObject& warning = W::Modal("WarningPanel", canvas, {1100.0f, 660.0f}, "Только в сети");
    K::Body(warning, kWarningText, 36.0f);
    K::CloseButton(warning, "OnEscapeWarningPanel", K::Call(parts.menu, &Menu::OnEscapeWarningPanel), "Понятно");
    menu.warningPanel = warning.parent();

    // Gets no close button, so the player is given no way here to dismiss the wait.
    GameObject& online = W::Modal("OnlineLoadingPanel", canvas, {1000.0f, 520.0f}, "Подключение…");
    K::Body(online, "Сервер просит подождать. Повторяем сохранение каждые 2 секунды…", 36.0f, 60.0f);
    menu.onlineLoadingPanel = online.parent();
}

}  // namespace propwash
