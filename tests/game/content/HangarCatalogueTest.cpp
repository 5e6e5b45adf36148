/*
 * Checks the hangar list the game ships and the loader that reads it. Two tests load the file from
 * the content folder and hold it against a fixed plan, then against a bound on what a paid hangar
 * may pay back. The last one parses the same file as JSON, damages a fresh copy for each case and
 * expects LoadFromText to refuse it with a telling message. The tests share no catalogue, so they
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/content/HangarCatalogue.h"
#include "game/content/PlaneCatalogue.h"

namespace propwash {
namespace {

using nlohmann::json;

// A file that cannot be opened gives an empty string here; the failure shows up later, when
// json::parse throws on it.
std::string ShippedText() {
    std::ifstream in(PlaneCatalogue::ContentDirectory() + "/hangars.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HangarCatalogue, ShippedHangarsFollowTheShopsPlan) {
    HangarCatalogue c;
    ASSERT_TRUE(c.LoadFromFile()) << c.Error();
    // This must stop the test on failure: the loop below dereferences Find(id) for ids 0 to 5 and
    // indexes six expected rows.
    ASSERT_EQ(c.Count(), 6);
    struct Expected {
        const char* name;
        HangarKind kind;
        bool timer, winter, paid;
    };
    // The row number is the hangar id. The flags record just whether a value is above 0, so prices
    // and day limits can be retuned without editing this table.
    const Expected expected[] = {
        {"Ангар рядового", HangarKind::Money, true, false, false},
        {"Ангар ефрейтора", HangarKind::Money, false, false, true},
        {"Ангар младшего сержанта", HangarKind::Money, false, false, true},
        {"Ангар сержанта", HangarKind::Coupons, false, false, true},
        {"Зимний ангар", HangarKind::Money, true, true, false},
        {"Ангар старшего сержанта", HangarKind::Coupons, false, false, true},
    };
    for (int id = 0; id < 6; ++id) {
        const HangarSpec& h = *c.Find(id);
        SCOPED_TRACE(h.name);
        EXPECT_EQ(h.name, expected[id].name);
        EXPECT_EQ(h.kind, expected[id].kind);
        EXPECT_EQ(h.rechargeTime > 0.0f, expected[id].timer);
        EXPECT_EQ(h.isWinterContainer, expected[id].winter);
        EXPECT_EQ(h.price > 0, expected[id].paid);
        EXPECT_EQ(h.dayLimit > 0, expected[id].paid) << "paid hangars have a day limit";
    }
    EXPECT_FLOAT_EQ(c.Find(0)->rechargeTime, 4.0f * 3600.0f);
}

// A paid hangar must not pay back more than its price on average, even with every plane owned
// (then each dropped plane pays compensation), or buying hangars becomes an endless money machine.
TEST(HangarCatalogue, PaidHangarsAreNoMoneyMachine) {
    HangarCatalogue c;
    ASSERT_TRUE(c.LoadFromFile()) << c.Error();
    // Compensation by list, weighted by how often the draw picks each list: 1/2, 1/4, 1/8, 1/8.
    const double meanCompensation = 0.5 * 10000 + 0.25 * 50000 + 0.125 * 100000 + 0.125 * 200000;
    for (const HangarSpec& h : c.Hangars()) {
        if (h.price == 0) continue;
        SCOPED_TRACE(h.name);
        // A planeChance of 1001 gives p = 0.1 and 0.1 + 0.01 + 0.001 = 0.111 planes on average, up
        // to three, each needing the one before it. The max keeps a planeChance of 0 from turning
        // p negative.
        double p = std::max(0.0, (h.planeChance - 1.0) / 10000.0);
        double planes = p + p * p + p * p * p;
        double coins = 0.0;
        if (h.kind == HangarKind::Money) {
            // A price of 10000 with four tiers gives b = 6 and 6 * (250 + 150 + 50) = 2700 coins.
            // The size() - 1 needs a non-empty list, which the "no tiers" case below pins as a
            // loader rule.
            double b = h.price / 2000 + 1;
            coins = b * (250 + 50 * static_cast<double>(h.moneyChances.size() - 1) + 50);  // the best tier, a bound
        }
        // For that same hangar, 0.111 planes at a mean of 55000 add 6105, and 8805 stays under
        // 10000. Merely breaking even fails, as the comparison is strict.
        EXPECT_LT(coins + planes * meanCompensation, h.price);
    }
}

TEST(HangarCatalogue, RefusesHangarsTheOpeningCannotUse) {
    const json good = json::parse(ShippedText());
    auto hangar = [](json& j, int id) -> json& { return j["hangars"][static_cast<std::size_t>(id)]; };
    struct Case {
        std::string what;
        std::function<void(json&)> breakIt;
        std::string message;
    };
    // A case should break a single rule, or another check could refuse it first. So "too few"
    // erases from the end, which leaves the remaining ids in order, and "coupon tier reachable"
    // keeps its thresholds descending.
    std::vector<Case> cases{
        {"too few", [](json& j) { while (j["hangars"].size() > 3) j["hangars"].erase(j["hangars"].size() - 1); }, "expected at least 4 hangars, found 3"},
        {"id order", [&](json& j) { hangar(j, 2)["id"] = 5; }, "hangar 2: id 5 is out of order (expected 2)"},
        {"unknown kind", [&](json& j) { hangar(j, 1)["kind"] = "gems"; }, "hangar 1: kind must be \"money\" or \"coupons\""},
        {"rising tiers", [&](json& j) { hangar(j, 1)["moneyChances"] = {500, 3000}; }, "hangar 1: moneyChances must be in descending order"},
        {"no tiers", [&](json& j) { hangar(j, 1)["moneyChances"] = json::array(); }, "hangar 1: moneyChances must be a non-empty"},
        {"coupon tier reachable", [&](json& j) { hangar(j, 3)["moneyChances"] = {9000, 5000, 2000, 500}; },
         "hangar 3: a coupon hangar's first threshold must lie above 10000"},
        {"reward missing", [&](json& j) { hangar(j, 3)["couponsRewards"] = {2, 4}; },
         "hangar 3: couponsRewards needs one reward per threshold after the first"},
        {"zero reward", [&](json& j) { hangar(j, 5)["couponsRewards"] = {5, 0, 20}; }, "hangar 5: couponsRewards must hold whole numbers above 0"},
        {"money pays coupons", [&](json& j) { hangar(j, 1)["couponsRewards"] = {3}; }, "hangar 1: a money hangar pays no coupons"},
        {"free forever", [&](json& j) { hangar(j, 0)["rechargeTime"] = 0; }, "hangar 0: a hangar with price 0 needs a recharge time"},
        {"paid winter", [&](json& j) { hangar(j, 4)["price"] = 100; }, "hangar 4: the winter hangar needs price 0"},
        {"negative price", [&](json& j) { hangar(j, 2)["price"] = -1; }, "hangar 2: price must be a whole number from 0"},
        {"chance as text", [&](json& j) { hangar(j, 2)["planeChance"] = "lots"; }, "hangar 2: planeChance must be a number"},
        {"no name", [&](json& j) { hangar(j, 2).erase("name"); }, "hangar 2: name must be a non-empty text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json broken = good;
        c.breakIt(broken);
        HangarCatalogue catalogue;
        EXPECT_FALSE(catalogue.LoadFromText(broken.dump()));
        // The message is matched as a part of the error, so the table may hold just its telling
        // piece.
        EXPECT_NE(catalogue.Error().find(c.message), std::string::npos) << catalogue.Error();
        EXPECT_FALSE(catalogue.IsLoaded());
    }
    HangarCatalogue notJson;
    EXPECT_FALSE(notJson.LoadFromText("[oops"));
    EXPECT_EQ(notJson.Error(), "not valid JSON");
}

}  // namespace
}  // namespace propwash
