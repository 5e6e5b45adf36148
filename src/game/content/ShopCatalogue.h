#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace propwash {

class PlaneCatalogue;

// What an offer card is paid with: the buy button it carries.
enum class ShopCurrency { Money, Coupons };

// A card with one fixed plane.
struct ShopOfferSpec {
    int id = 0;
    int cost = 0;
    ShopCurrency currency = ShopCurrency::Money;
};

// A daily card: its plane is drawn from the pool at every shop refresh and kept under `key`.
struct DailyOfferSpec {
    std::string key;     // "commonRadnomShopPlaneId" or "rareRadnomShopPlaneId"
    std::string rarity;  // every plane of the pool has this rarity
    std::vector<int> pool;
    int cost = 0;
    ShopCurrency currency = ShopCurrency::Money;
};

// The shop's offers (data/shop.json), checked against the plane catalogue: pools never hold plane 0
// and hold only planes of their rarity, and no fixed offer sells a very rare, legendary or winter
// plane (those come only from hangars). Never throws; Error() says why a load failed.
class ShopCatalogue {
public:
    bool LoadFromFile(const PlaneCatalogue& planes, const std::string& path = {});
    bool LoadFromText(const PlaneCatalogue& planes, std::string_view jsonText);

    bool IsLoaded() const { return _loaded; }
    const std::string& Error() const { return _error; }
    const std::vector<ShopOfferSpec>& FixedOffers() const { return _fixed; }
    const std::vector<DailyOfferSpec>& DailyOffers() const { return _daily; }

private:
    bool Fail(std::string message);

    std::vector<ShopOfferSpec> _fixed;
    std::vector<DailyOfferSpec> _daily;
    std::string _error;
    bool _loaded = false;
};

}  // namespace propwash
