#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
class Label;
}  // namespace platform

class Container;
class Menu;
class RandomShopPlane;

// The shop panel: its daily refresh aligned to midnight (the hangars' day counts and the daily
// offers), the countdown to it, the player's coupons, and the two confirmation windows. A window
// buys exactly the plane and price of the card that opened it.
class Shop : public platform::Component {
public:
    static constexpr float kDayTime = 86400.0f;
    static constexpr std::string_view kTimeToUpdatePrefix = "До обновления ";

    struct Links {
        platform::Ref<Menu> menu;
        platform::Ref<platform::GameObject> acceptBuyingPlaneWindow;           // label 1 name, 2 price
        platform::Ref<platform::GameObject> acceptBuyingByCouponsPlaneWindow;  // the same
        std::vector<platform::Ref<Container>> moneyContainer;
        std::vector<platform::Ref<Container>> couponsContainer;
        platform::Ref<platform::Label> timeToUpdateText;
        platform::Ref<platform::Label> couponsText;
        std::vector<platform::Ref<RandomShopPlane>> randomShopPlanesList;
    };
    void SetLinks(Links links) { _links = std::move(links); }

    void Start() override;
    void Update() override;

    void CheckTimer();
    void UpdateCouponsText();
    // A card asks for a window: it shows the plane's name and the price, and remembers both.
    void OpenBuyingWindow(bool byCoupons, int id, int cost, const std::string& name);
    // The window of that currency is open for that plane at that price: its purchase is under way.
    bool IsPurchasePending(bool byCoupons, int id, int cost) const;
    void OnAcceptBuyingButtonClicked();
    void OnEscapeAcceptBuyingWindowButtonClicked();
    void OnAcceptBuyingByCouponsButtonClicked();
    void OnEscapeAcceptBuyingByCouponsWindowButtonClicked();

private:
    struct Pending {
        int id = 0;
        int cost = 0;
    };
    bool IsLogged() const;
    float Elapsed() const;
    void Leave();

    Links _links;
    Pending _moneyPurchase;
    Pending _couponPurchase;
};

}  // namespace propwash
