/*
 * Reads the shop's offer cards from JSON and accepts them only as a whole. Loading from a file
 * just fetches the text and hands it on; the text loader first empties the catalogue, then builds
 * both lists in locals, checking each entry against the plane catalogue, and publishes them at the
 * end. The plane catalogue must therefore be loaded beforehand, since an id it cannot find refuses
 * the shop.
 */
#include "game/content/ShopCatalogue.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/content/PlaneCatalogue.h"

namespace propwash {

using nlohmann::json;

namespace {

// Matches the word exactly; an absent or unknown one returns false and leaves `currency` as it
// was.
bool ReadCurrency(const json& entry, ShopCurrency& currency) {
    const std::string word = entry.value("currency", std::string());
    if (word == "money") {
        currency = ShopCurrency::Money;
    } else if (word == "coupons") {
        currency = ShopCurrency::Coupons;
    } else {
        return false;
    }
    return true;
}

// Accepts only a number written as an integer: 300 passes, while 300.0 and "300" are refused and
// leave `value` untouched.
bool ReadWhole(const json& entry, const char* field, int& value) {
    if (!entry.contains(field) || !entry[field].is_number_integer()) return false;
    value = entry[field].get<int>();
    return true;
}

}  // namespace

// Drops the offers of an earlier load too, and returns false so that a caller can report and leave
// in one statement.
bool ShopCatalogue::Fail(std::string message) {
    _fixed.clear();
    _daily.clear();
    _loaded = false;
    _error = std::move(message);
    return false;
}

bool ShopCatalogue::LoadFromFile(const PlaneCatalogue& planes, const std::string& path) {
    const std::string file = path.empty() ? PlaneCatalogue::ContentDirectory() + "/shop.json" : path;
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail("cannot open " + file);
    std::stringstream text;
    text << in.rdbuf();
    if (!LoadFromText(planes, text.str())) {
        _error = file + ": " + _error;
        return false;
    }
    return true;
}

bool ShopCatalogue::LoadFromText(const PlaneCatalogue& planes, std::string_view jsonText) {
    // An empty message makes this a plain reset, so a reload starts with no offers and no old
    // error.
    Fail({});
    // With exceptions turned off, malformed text comes back as a discarded value for the next line
    // to refuse.
    const json root = json::parse(jsonText.begin(), jsonText.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return Fail("not a JSON object");
    if (!root.contains("fixedOffers") || !root["fixedOffers"].is_array() || !root.contains("dailyOffers") ||
        !root["dailyOffers"].is_array())
        return Fail("expected the lists \"fixedOffers\" and \"dailyOffers\"");
    std::vector<ShopOfferSpec> fixed;
    for (const json& entry : root["fixedOffers"]) {
        ShopOfferSpec offer;
        // The count of entries accepted so far is this one's index, from 0: a bad third entry is
        // reported as "fixed offer 2".
        const std::string where = "fixed offer " + std::to_string(fixed.size());
        if (!entry.is_object() || !ReadWhole(entry, "id", offer.id) || !ReadWhole(entry, "cost", offer.cost) ||
            !ReadCurrency(entry, offer.currency))
            return Fail(where + ": needs a whole \"id\" and \"cost\" and a \"currency\" of money or coupons");
        const PlaneSpec* plane = planes.Find(offer.id);
        // Must precede the rarity check, which reads through `plane`.
        if (plane == nullptr || offer.id == 0) return Fail(where + ": no plane " + std::to_string(offer.id) + " to sell");
        if (plane->rarity != "common" && plane->rarity != "rare")
            return Fail(where + ": plane " + std::to_string(offer.id) + " is " + plane->rarity +
                        "; such planes come only from hangars");
        if (offer.cost <= 0) return Fail(where + ": \"cost\" must be above 0");
        fixed.push_back(offer);
    }
    std::vector<DailyOfferSpec> daily;
    for (const json& entry : root["dailyOffers"]) {
        DailyOfferSpec offer;
        const std::string where = "daily offer " + std::to_string(daily.size());
        if (!entry.is_object() || !entry.contains("pool") || !entry["pool"].is_array() ||
            !ReadWhole(entry, "cost", offer.cost) || !ReadCurrency(entry, offer.currency))
            return Fail(where + ": needs a \"pool\", a whole \"cost\" and a \"currency\"");
        offer.key = entry.value("key", std::string());
        offer.rarity = entry.value("rarity", std::string());
        if (offer.key != "commonRadnomShopPlaneId" && offer.key != "rareRadnomShopPlaneId")
            return Fail(where + ": \"key\" must be commonRadnomShopPlaneId or rareRadnomShopPlaneId");
        if (offer.rarity != "common" && offer.rarity != "rare") return Fail(where + ": \"rarity\" must be common or rare");
        for (const json& id : entry["pool"]) {
            if (!id.is_number_integer()) return Fail(where + ": the pool holds plane ids");
            const int planeId = id.get<int>();
            const PlaneSpec* plane = planes.Find(planeId);
            // The null test stands before the rarity is read. One wrong id refuses the whole shop,
            // not just this card.
            if (planeId == 0 || plane == nullptr || plane->rarity != offer.rarity)
                return Fail(where + ": plane " + std::to_string(planeId) + " is not a " + offer.rarity +
                            " plane other than the starting one");
            offer.pool.push_back(planeId);
        }
        if (offer.pool.empty()) return Fail(where + ": the pool is empty");
        if (offer.cost <= 0) return Fail(where + ": \"cost\" must be above 0");
        daily.push_back(std::move(offer));
    }
    // Reached only when every entry passed. The separate flag lets two empty lists count as
    // loaded.
    _fixed = std::move(fixed);
    _daily = std::move(daily);
    _loaded = true;
    return true;
}

}  // namespace propwash
