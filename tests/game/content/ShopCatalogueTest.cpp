/*
 * Checks the shop's shipped offers against the price bands and the loader's refusal of offers that
 * break the content rules. Loading a shop takes a plane catalogue as well, because an offer is
 * judged by the rarity of the plane it names; one catalogue, loaded on first use, serves both
 * tests. The refusal test edits a fresh JSON copy per case and expects an error and an empty shop.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/content/PlaneCatalogue.h"
#include "game/content/ShopCatalogue.h"

namespace propwash {
namespace {

using nlohmann::json;

const PlaneCatalogue& Planes() {
    static const PlaneCatalogue planes = [] {
        PlaneCatalogue loaded;
        loaded.LoadFromFile();
        return loaded;
    }();
    return planes;
}

std::string ShippedText() {
    std::ifstream in(PlaneCatalogue::ContentDirectory() + "/shop.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pricing of data/README.md: a fixed plane costs more than the compensation a duplicate of its
// rarity pays, a daily plane less than the fixed ones of its rarity, and no card is free.
TEST(ShopCatalogue, ShippedOffersFollowThePricing) {
    ShopCatalogue shop;
    ASSERT_TRUE(shop.LoadFromFile(Planes())) << shop.Error();
    // The size is asserted because the next two lines index both entries; their order in the file
    // is pinned too.
    ASSERT_EQ(shop.DailyOffers().size(), 2u);
    EXPECT_EQ(shop.DailyOffers()[0].key, "commonRadnomShopPlaneId");
    EXPECT_EQ(shop.DailyOffers()[1].key, "rareRadnomShopPlaneId");
    struct Band {
        int dailyCost;
        int fixedLow, fixedHigh;
    };
    // The daily price lies below the fixed band, 8000 against 12000 to 15000 for common planes.
    // Looking up a rarity without a row here throws and so fails the test.
    const std::map<std::string, Band> bands{{"common", {8000, 12000, 15000}}, {"rare", {40000, 55000, 60000}}};
    for (const DailyOfferSpec& daily : shop.DailyOffers()) {
        EXPECT_EQ(daily.cost, bands.at(daily.rarity).dailyCost) << daily.key;
        EXPECT_EQ(daily.currency, ShopCurrency::Money);
    }
    std::set<int> coupons;
    for (const ShopOfferSpec& offer : shop.FixedOffers()) {
        SCOPED_TRACE(offer.id);
        // Coupon prices have no band. They are gathered and compared as a set at the end.
        if (offer.currency == ShopCurrency::Coupons) {
            coupons.insert(offer.cost);
            continue;
        }
        // Find is dereferenced unchecked, relying on the loader to have refused offers for unknown
        // planes.
        const Band& band = bands.at(Planes().Find(offer.id)->rarity);
        EXPECT_GE(offer.cost, band.fixedLow);
        EXPECT_LE(offer.cost, band.fixedHigh);
    }
    // The set drops repeats, so any number of coupon offers may exist, but both prices must occur
    // and no third one.
    EXPECT_EQ(coupons, (std::set<int>{25, 80}));
}

TEST(ShopCatalogue, RefusesOffersThatBreakTheContentRules) {
    const json good = json::parse(ShippedText());
    struct Case {
        std::string what;
        std::function<void(json&)> breakIt;
        std::string message;
    };
    auto fixed = [](json& j) -> json& { return j["fixedOffers"][0]; };
    auto daily = [](json& j, int i) -> json& { return j["dailyOffers"][static_cast<std::size_t>(i)]; };
    // The ids lean on the rarities in the shipped planes: 1 is common, 12 rare, 17 veryRare, 13
    // legendary and 32 winter. Changing one of those there means choosing another id here. The
    // pool cases append to the shipped pool, so the added plane is the one at fault.
    const std::vector<Case> cases{
        {"plane 0 sold", [&](json& j) { fixed(j)["id"] = 0; }, "fixed offer 0: no plane 0 to sell"},
        {"unknown plane", [&](json& j) { fixed(j)["id"] = 999; }, "fixed offer 0: no plane 999 to sell"},
        {"very rare sold", [&](json& j) { fixed(j)["id"] = 17; }, "plane 17 is veryRare; such planes come only from hangars"},
        {"legendary sold", [&](json& j) { fixed(j)["id"] = 13; }, "plane 13 is legendary"},
        {"winter sold", [&](json& j) { fixed(j)["id"] = 32; }, "plane 32 is winter"},
        {"free card", [&](json& j) { fixed(j)["cost"] = 0; }, "fixed offer 0: \"cost\" must be above 0"},
        {"unknown currency", [&](json& j) { fixed(j)["currency"] = "gems"; }, "fixed offer 0: needs a whole"},
        {"plane 0 in a pool", [&](json& j) { daily(j, 0)["pool"].push_back(0); }, "daily offer 0: plane 0 is not a common plane"},
        {"rare in the common pool", [&](json& j) { daily(j, 0)["pool"].push_back(12); }, "daily offer 0: plane 12 is not a common"},
        {"common in the rare pool", [&](json& j) { daily(j, 1)["pool"].push_back(1); }, "daily offer 1: plane 1 is not a rare"},
        {"very rare in the rare pool", [&](json& j) { daily(j, 1)["pool"].push_back(17); }, "daily offer 1: plane 17"},
        {"empty pool", [&](json& j) { daily(j, 1)["pool"] = json::array(); }, "daily offer 1: the pool is empty"},
        {"unknown key", [&](json& j) { daily(j, 0)["key"] = "epicShopPlaneId"; }, "daily offer 0: \"key\" must be"},
        {"legendary daily", [&](json& j) { daily(j, 1)["rarity"] = "legendary"; }, "daily offer 1: \"rarity\" must be common or rare"},
        {"no lists", [](json& j) { j.erase("dailyOffers"); }, "expected the lists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy per case keeps one case's damage out of the next.
        json broken = good;
        c.breakIt(broken);
        ShopCatalogue shop;
        EXPECT_FALSE(shop.LoadFromText(Planes(), broken.dump()));
        EXPECT_NE(shop.Error().find(c.message), std::string::npos) << shop.Error();
        EXPECT_FALSE(shop.IsLoaded());
        // A refused shop must offer nothing, not the offers read before the fault.
        EXPECT_TRUE(shop.FixedOffers().empty());
    }
}

}  // namespace
}  // namespace propwash
