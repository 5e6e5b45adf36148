#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
}

class Menu;
class Shop;

// One offer card of the shop: a plane for money or for coupons, bought through the shop's
// confirmation window. Image 1 shows the plane, image 3 hides when a status replaces the price;
// label 0 is the name, label 1 the price or the status; button 0 buys, dimmed once the plane is
// owned. Every frame the card shows what is true now: «В ангаре» for an owned plane,
// «Отправлен запрос» while its confirmation window is open, else the price (a cancelled or refused
// purchase shows the price again).
class ShopPlane : public platform::Component {
public:
    static constexpr std::string_view kOwnedText = "В ангаре";
    static constexpr std::string_view kRequestedText = "Отправлен запрос";

    struct Links {
        platform::Ref<Menu> menu;
        platform::Ref<Shop> shop;
        std::vector<std::string> planesNames;
        int id = 0;
        int cost = 0;
    };
    void SetLinks(Links links);

    void Start() override;
    void Update() override;

    void ChangeData(std::string_view message);
    // The card's buy buttons.
    void BuyPlane();
    void BuyPlaneByCoupons();
    void CreateAcceptBuyingWindow(int id);
    void CreateAcceptBuyingByCouponsWindow(int id);

    int Id() const { return _id; }
    int Cost() const { return _links.cost; }

protected:
    bool Owned() const;
    // Picture, name and price of the plane on the card now; image 3 shown again.
    void DrawCard();
    // The owned plane, the purchase under way or the price, whichever holds now.
    void ShowStatus();

    Links _links;
    int _id = 0;

private:
    enum class Status { Price, Requested, Owned };
    enum class Request { None, Money, Coupons };
    bool RequestPending() const;
    void Show(Status status);
    void AskToBuy(Request request);

    Status _shown = Status::Price;
    Request _request = Request::None;
};

}  // namespace propwash
