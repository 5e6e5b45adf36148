/*
 * Draws one offer card and keeps its status in step with the purchase it started. A buy method
 * opens the shop's window through AskToBuy and records the currency in _request; ShowStatus then
 * asks the menu about ownership and the shop about the pending purchase each frame. No result is
 * reported back to the card, so polling is how it notices a purchase, a refusal or a cancel.
 */
#include "game/menu/ShopPlane.h"

#include "engine/GameObject.h"
#include "game/menu/Menu.h"
#include "game/menu/Shop.h"
#include "game/widgets/DeferredPicture.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace propwash {

namespace {

// Image and label indexes count separate lists, so kPicture and kPrice can both be 1.
constexpr std::size_t kPicture = 1;
constexpr std::size_t kPriceBacking = 3;
constexpr std::size_t kName = 0;
constexpr std::size_t kPrice = 1;

}  // namespace

void ShopPlane::SetLinks(Links links) {
    _links = std::move(links);
    _id = _links.id;
}

bool ShopPlane::Owned() const { return _links.menu && _links.menu->CheckPlane(_id) == 1; }

// DrawCard ends by showing the price, so ShowStatus must follow it to correct the card of an owned
// plane.
void ShopPlane::Start() {
    DrawCard();
    ShowStatus();
}

void ShopPlane::Update() { ShowStatus(); }

void ShopPlane::DrawCard() {
    const std::vector<platform::Image*> images = gameObject().GetComponentsInChildren<platform::Image>();
    if (kPicture < images.size()) {
        // Menu and id are captured by value, so the callback does not reach back into the card.
        DeferredPicture::Assign(*images[kPicture], [menu = _links.menu, id = _id]() -> platform::SpritePtr {
            return menu ? menu->PlaneImage(id) : nullptr;
        });
    }
    const std::vector<platform::Label*> labels = gameObject().GetComponentsInChildren<platform::Label>();
    if (kPrice < labels.size() && _id >= 0 && _id < static_cast<int>(_links.planesNames.size()))
        labels[kName]->text = _links.planesNames[static_cast<std::size_t>(_id)];
    Show(Status::Price);
}

// Ownership wins over a request. After a cancel the window is inactive, so RequestPending is
// false, _request returns to None and the status goes from Requested to Price.
void ShopPlane::ShowStatus() {
    Status now = Status::Price;
    if (Owned()) {
        now = Status::Owned;
    } else if (_request != Request::None && RequestPending()) {
        now = Status::Requested;
    } else {
        _request = Request::None;
    }
    // Redrawing only on a change spares the child searches in Show on the other frames.
    if (now != _shown) Show(now);
}

bool ShopPlane::RequestPending() const {
    return _links.shop && _links.shop->IsPurchasePending(_request == Request::Coupons, _id, _links.cost);
}

// Owned and Requested put their text in the price label and hide its backing; Price must therefore
// restore both.
void ShopPlane::Show(Status status) {
    _shown = status;
    if (auto* buy = gameObject().GetComponentInChildren<platform::Button>()) buy->dimmed = status == Status::Owned;
    switch (status) {
        case Status::Owned: ChangeData(kOwnedText); return;
        case Status::Requested: ChangeData(kRequestedText); return;
        case Status::Price: break;
    }
    const std::vector<platform::Label*> labels = gameObject().GetComponentsInChildren<platform::Label>();
    if (kPrice < labels.size()) labels[kPrice]->text = std::to_string(_links.cost);
    const std::vector<platform::Image*> images = gameObject().GetComponentsInChildren<platform::Image>();
    if (kPriceBacking < images.size()) images[kPriceBacking]->SetEnabled(true);
}

void ShopPlane::ChangeData(std::string_view message) {
    const std::vector<platform::Label*> labels = gameObject().GetComponentsInChildren<platform::Label>();
    if (kPrice < labels.size()) labels[kPrice]->text = message;
    const std::vector<platform::Image*> images = gameObject().GetComponentsInChildren<platform::Image>();
    if (kPriceBacking < images.size()) images[kPriceBacking]->SetEnabled(false);
}

void ShopPlane::BuyPlane() { AskToBuy(Request::Money); }

void ShopPlane::BuyPlaneByCoupons() { AskToBuy(Request::Coupons); }

// Ownership is checked again at the click, so an owned plane opens no window. Otherwise Requested
// shows at once, and the next ShowStatus confirms or withdraws it.
void ShopPlane::AskToBuy(Request request) {
    if (Owned()) {
        Show(Status::Owned);
        return;
    }
    if (request == Request::Coupons) {
        CreateAcceptBuyingByCouponsWindow(_id);
    } else {
        CreateAcceptBuyingWindow(_id);
    }
    _request = request;
    Show(Status::Requested);
}

// An id outside the names list still opens the window, with an empty name: with 12 names, ids 0 to
// 11 have one.
void ShopPlane::CreateAcceptBuyingWindow(int id) {
    const std::string name = id >= 0 && id < static_cast<int>(_links.planesNames.size())
                                 ? _links.planesNames[static_cast<std::size_t>(id)]
                                 : std::string();
    if (_links.shop) _links.shop->OpenBuyingWindow(false, id, _links.cost, name);
}

void ShopPlane::CreateAcceptBuyingByCouponsWindow(int id) {
    const std::string name = id >= 0 && id < static_cast<int>(_links.planesNames.size())
                                 ? _links.planesNames[static_cast<std::size_t>(id)]
                                 : std::string();
    if (_links.shop) _links.shop->OpenBuyingWindow(true, id, _links.cost, name);
}

}  // namespace propwash
