/*
 * Runs the shop panel: a daily reload of hangars and offer cards, a countdown to it, and purchases
 * for money or coupons. The reload hangs on one stored time, which Start checks and Update
 * compares with the clock each frame while the player is logged in. A purchase takes two steps:
 * OpenBuyingWindow remembers plane and price for its currency, and the accept handler takes them
 * back, pays and leaves the shop. Cards poll IsPurchasePending to learn whether their window is
 * still open.
 */
#include "game/menu/Shop.h"

#include "base/Clock.h"
#include "engine/GameObject.h"
#include "game/hangars/Container.h"
#include "game/menu/Menu.h"
#include "game/menu/RandomShopPlane.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/save/CloudRecord.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "ui/Label.h"

namespace propwash {

namespace {

void SetWindowTexts(platform::GameObject* window, const std::string& name, int cost) {
    if (window == nullptr) return;
    const std::vector<platform::Label*> labels = window->GetComponentsInChildren<platform::Label>();
    // Label 0 is left alone; the size check covers the highest index written, 2.
    if (labels.size() > 2) {
        labels[1]->text = name;
        labels[2]->text = std::to_string(cost);
    }
}

void Show(const platform::Ref<platform::GameObject>& window, bool shown) {
    if (window) window->SetActive(shown);
}

}  // namespace

// False without a menu too, so code past this check may use _links.menu directly.
bool Shop::IsLogged() const { return _links.menu && _links.menu->IsLogged(); }

void Shop::Start() { CheckTimer(); }

float Shop::Elapsed() const {
    const DateTime last = DateTime::ParseText(PlayerPrefsSafe::GetDate(keys::LastShopReloading));
    return static_cast<float>(platform::Clock::Now().SecondsSince(last));
}

// The first run only stores the present time, so its countdown lasts a full day. Later reloads
// store midnight instead: a check five seconds after midnight finds 86405 seconds elapsed,
// reloads, and leaves 86395 to count.
void Shop::CheckTimer() {
    if (!PlayerPrefsSafe::HasKey(keys::LastShopReloading)) {
        PlayerPrefsSafe::SetDate(keys::LastShopReloading, platform::Clock::Now().ToText());
        return;
    }
    if (Elapsed() >= kDayTime) {
        for (auto* hangars : {&_links.moneyContainer, &_links.couponsContainer}) {
            for (const auto& hangar : *hangars) {
                if (hangar) hangar->ReloadContainer();
            }
        }
        const DateTime midnight = FormatNumsHelper::ChangeTime(platform::Clock::Now(), 0, 0, 0, 0, 0);
        PlayerPrefsSafe::SetDate(keys::LastShopReloading, midnight.ToText());
        for (const auto& card : _links.randomShopPlanesList) {
            if (card) card->ReloadPlane();
        }
        return;
    }
    for (auto* hangars : {&_links.moneyContainer, &_links.couponsContainer}) {
        for (const auto& hangar : *hangars) {
            if (hangar) hangar->CheckLimit();
        }
    }
    // A nonzero stored id keeps the current offers between daily reloads.
    if (PlayerPrefsSafe::GetInt(keys::CommonRadnomShopPlaneId) != 0) return;
    for (const auto& card : _links.randomShopPlanesList) {
        if (card) card->ReloadPlane();
    }
}

void Shop::Update() {
    if (!IsLogged()) return;
    const float left = kDayTime - Elapsed();
    if (_links.timeToUpdateText)
        _links.timeToUpdateText->text = std::string(kTimeToUpdatePrefix) + FormatNumsHelper::FormatTime(left);
    if (left <= 0.0f) CheckTimer();
    UpdateCouponsText();
}

void Shop::UpdateCouponsText() {
    if (_links.couponsText) _links.couponsText->text = std::to_string(PlayerPrefsSafe::GetInt(keys::TrialCoupons));
}

void Shop::OpenBuyingWindow(bool byCoupons, int id, int cost, const std::string& name) {
    const platform::Ref<platform::GameObject>& window =
        byCoupons ? _links.acceptBuyingByCouponsPlaneWindow : _links.acceptBuyingPlaneWindow;
    SetWindowTexts(window.get(), name, cost);
    (byCoupons ? _couponPurchase : _moneyPurchase) = Pending{id, cost};
    Show(window, true);
}

// Both id and cost must match, because the cards share one window per currency: when another card
// opens it, the earlier request stops being pending.
bool Shop::IsPurchasePending(bool byCoupons, int id, int cost) const {
    const platform::Ref<platform::GameObject>& window =
        byCoupons ? _links.acceptBuyingByCouponsPlaneWindow : _links.acceptBuyingPlaneWindow;
    const Pending& purchase = byCoupons ? _couponPurchase : _moneyPurchase;
    return window && window->activeSelf() && purchase.id == id && purchase.cost == cost;
}

void Shop::OnAcceptBuyingButtonClicked() {
    if (!IsLogged()) return;
    const Pending purchase = _moneyPurchase;
    // The copy above outlives this reset and still supplies the price and id.
    _moneyPurchase = {};
    Show(_links.acceptBuyingPlaneWindow, false);
    if (_links.menu->Buyplane(static_cast<float>(purchase.cost), purchase.id) == Menu::kBought) {
        _links.menu->SaveData(CloudRecord::kLiveEntry);
        Leave();
    }
}

// The remembered purchase stays set; hiding the window is enough to end its pending state.
void Shop::OnEscapeAcceptBuyingWindowButtonClicked() { Show(_links.acceptBuyingPlaneWindow, false); }

void Shop::OnAcceptBuyingByCouponsButtonClicked() {
    if (!IsLogged()) return;
    const Pending purchase = _couponPurchase;
    _couponPurchase = {};
    Show(_links.acceptBuyingByCouponsPlaneWindow, false);
    const int coupons = PlayerPrefsSafe::GetInt(keys::TrialCoupons);
    // An exact balance passes: 30 coupons for a price of 30 leave 0. With fewer, nothing is
    // charged and the shop stays open.
    if (coupons < purchase.cost) return;
    PlayerPrefsSafe::SetInt(keys::TrialCoupons, coupons - purchase.cost);
    _links.menu->GetPlane(purchase.id);
    _links.menu->SaveData(CloudRecord::kLiveEntry);
    Leave();
}

void Shop::OnEscapeAcceptBuyingByCouponsWindowButtonClicked() { Show(_links.acceptBuyingByCouponsPlaneWindow, false); }

void Shop::Leave() {
    if (_links.menu) _links.menu->OnShopEscapeButtonClick();
}

}  // namespace propwash
