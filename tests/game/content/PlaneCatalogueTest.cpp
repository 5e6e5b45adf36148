/*
 * Checks the shipped plane list, the loader's refusals, the reading of shapes and file locations,
 * and the balance of the planes' numbers. Tests of the shipped data share one catalogue that is
 * loaded on first use and never changed; the others edit a JSON copy of the file and load it into
 * a catalogue of their own. For the balance, a small flight simulation turns a plane's numbers
 * into score and distance, and those into coins and levels, which are then compared between
 * rarities and against fixed limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/content/PlaneCatalogue.h"

namespace propwash {
namespace {

using nlohmann::json;

// Returns an empty string when the file cannot be opened, in which case json::parse throws in the
// calling test.
std::string ShippedText() {
    std::ifstream in(PlaneCatalogue::ContentDirectory() + "/planes.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The load result is dropped here, so a test that uses this must first assert IsLoaded(), which
// also prints the loader's error.
const PlaneCatalogue& Shipped() {
    static PlaneCatalogue catalogue = [] {
        PlaneCatalogue c;
        c.LoadFromFile();
        return c;
    }();
    return catalogue;
}

TEST(PlaneCatalogue, ShippedCatalogueHoldsTheGamesPlanes) {
    const PlaneCatalogue& c = Shipped();
    ASSERT_TRUE(c.IsLoaded()) << c.Error();
    EXPECT_GE(c.Count(), 40);
    EXPECT_LE(c.Count(), 50);
    std::set<std::string> names, nations;
    std::vector<int> jets;
    for (const PlaneSpec& p : c.Planes()) {
        // The pointer difference is the plane's position in the list, so this pins that ids run 0,
        // 1, 2 and so on without gaps.
        EXPECT_EQ(p.id, static_cast<int>(&p - c.Planes().data()));
        EXPECT_TRUE(names.insert(p.name).second) << "two planes named " << p.name;
        nations.insert(p.nation);
        if (p.isReactive) jets.push_back(p.id);
    }
    // Ids were collected in list order, so the vectors match only if exactly these planes are
    // jets. The loader holds to the jets as well, as the "jet missing" and "extra jet" cases show,
    // so a new jet means a change in both places.
    EXPECT_EQ(jets, (std::vector<int>{13, 19, 21, 27, 34, 37}));
    EXPECT_EQ(nations.size(), 7u);
    EXPECT_EQ(c.Find(0)->rarity, "common");
    // One past the last id and a negative id must both give null, not a neighbouring plane.
    EXPECT_EQ(c.Find(c.Count()), nullptr);
    EXPECT_EQ(c.Find(-1), nullptr);
    for (int code = 0; code < PlaneCatalogue::kRarityCount; ++code) {
        std::vector<int> list = c.RarityList(code);
        EXPECT_FALSE(list.empty()) << PlaneCatalogue::RarityWord(code);
        EXPECT_EQ(std::count(list.begin(), list.end(), 0), 0) << "the starting plane is never won";
    }
    // Winter planes can come out of a hangar: the draw picks from the other four lists only.
    std::vector<int> winter = c.RarityList(4);
    EXPECT_GE(winter.size(), 2u);
    // The loader demands a plane's own rarity in its lists and refuses a repeated one, so two
    // entries prove that a winter plane is also in a list other than winter.
    for (int id : winter) EXPECT_GE(c.Find(id)->rarityLists.size(), 2u) << "winter plane " << id;
}

// One way to damage the shipped data: breakIt edits a private copy, and message is a piece of the
// error the loader must then give.
struct BrokenCase {
    std::string what;
    std::function<void(json&)> breakIt;
    std::string message;
};

TEST(PlaneCatalogue, RefusesDataThatWouldBreakTheGame) {
    const json good = json::parse(ShippedText());
    auto plane = [](json& j, int id) -> json& { return j["planes"][static_cast<std::size_t>(id)]; };
    // Cases alter as little as they can, so that the intended rule is the one that refuses. "extra
    // jet" also sets the kind to match, "max below start" uses equal speeds to pin that the limit
    // is strict, and "too many" repeats plane 1 with its old id, so the count has to be reported
    // ahead of the id order.
    std::vector<BrokenCase> cases{
        {"too few", [](json& j) { while (j["planes"].size() > 39) j["planes"].erase(j["planes"].size() - 1); }, "expected 40 to 50 planes, found 39"},
        {"too many", [](json& j) { while (j["planes"].size() < 51) j["planes"].push_back(j["planes"][1]); }, "found 51"},
        {"no list", [](json& j) { j = json::object({{"aircraft", json::array()}}); }, "\"planes\" list"},
        {"id order", [&](json& j) { plane(j, 3)["id"] = 4; }, "plane 3: id 4 is out of order (expected 3)"},
        {"zero weight", [&](json& j) { plane(j, 7)["weight"] = 0; }, "plane 7: weight must be greater than 0"},
        {"negative power", [&](json& j) { plane(j, 2)["power"] = -5; }, "plane 2: power must be greater than 0"},
        {"speed as text", [&](json& j) { plane(j, 4)["startSpeed"] = "300"; }, "plane 4: startSpeed must be a number"},
        {"no handling", [&](json& j) { plane(j, 4).erase("controllAbility"); }, "plane 4: controllAbility must be a number"},
        {"max below start", [&](json& j) { plane(j, 5)["maxSpeed"] = plane(j, 5)["startSpeed"]; },
         "plane 5: maxSpeed must be greater than startSpeed"},
        {"jet missing", [&](json& j) { plane(j, 13)["isReactive"] = false; }, "plane 13: isReactive must be true"},
        {"extra jet", [&](json& j) { plane(j, 12)["isReactive"] = true; plane(j, 12)["kind"] = "jet"; },
         "plane 12: isReactive must be false"},
        {"jet drawn as fighter", [&](json& j) { plane(j, 19)["kind"] = "fighter"; }, "plane 19: kind must be \"jet\""},
        {"unknown kind", [&](json& j) { plane(j, 1)["kind"] = "glider"; }, "plane 1: unknown kind \"glider\""},
        {"unknown rarity", [&](json& j) { plane(j, 6)["rarity"] = "epic"; }, "plane 6: unknown rarity \"epic\""},
        {"unknown nation", [&](json& j) { plane(j, 6)["nation"] = "FRA"; }, "plane 6: unknown nation \"FRA\""},
        {"empty name", [&](json& j) { plane(j, 8)["name"] = ""; }, "plane 8: name must be a non-empty text"},
        {"starter in a list", [&](json& j) { plane(j, 0)["rarityLists"] = {"common"}; }, "plane 0: the starting plane"},
        {"not in own list", [&](json& j) { plane(j, 14)["rarityLists"] = {"common"}; },
         "plane 14: rarityLists must include its own rarity \"rare\""},
        {"list outranks rarity", [&](json& j) { plane(j, 1)["rarityLists"] = {"common", "legendary"}; },
         "plane 1: rarityLists makes it \"legendary\" in the hangars, but its rarity is \"common\""},
        {"unknown list", [&](json& j) { plane(j, 1)["rarityLists"] = {"common", "gold"}; }, "plane 1: rarityLists holds an unknown rarity \"gold\""},
        {"list twice", [&](json& j) { plane(j, 1)["rarityLists"] = {"common", "common"}; }, "names \"common\" twice"},
        {"no winter planes",
         [](json& j) {
             // Both fields change together, which keeps every altered plane valid by itself; what
             // remains wrong is the empty winter list. The comma puts both assignments under the
             // one if.
             for (json& p : j["planes"])
                 if (p["rarity"] == "winter") p["rarity"] = "rare", p["rarityLists"] = {"rare"};
         },
         "the rarity list \"winter\" is empty"},
        {"variant out of range", [&](json& j) { plane(j, 1)["artVariant"] = 7; }, "plane 1: artVariant must be 0, 1 or 2"},
        {"shape not an object", [&](json& j) { plane(j, 2)["shape"] = 1.2; }, "plane 2: shape must be an object"},
        {"shape length too small", [&](json& j) { plane(j, 2)["shape"] = {{"length", 0.1}}; },
         "plane 2: shape.length must be a number from 0.5 to 1.3"},
        {"shape depth as text", [&](json& j) { plane(j, 3)["shape"] = {{"depth", "deep"}}; },
         "plane 3: shape.depth must be a number from 0.6 to 1.8"},
        {"shape sweep negative", [&](json& j) { plane(j, 3)["shape"] = {{"sweep", -10}}; }, "plane 3: shape.sweep must be"},
        {"shape unknown tail", [&](json& j) { plane(j, 4)["shape"] = {{"tail", "forked"}}; },
         "plane 4: shape.tail must be one of usual, round, square, swept, high, twin, tailless"},
        {"shape unknown wing", [&](json& j) { plane(j, 4)["shape"] = {{"wing", "gull"}}; }, "plane 4: shape.wing must be one of low, mid, high"},
        {"shape misspelt field", [&](json& j) { plane(j, 4)["shape"] = {{"lenght", 0.9}}; }, "plane 4: shape has an unknown field \"lenght\""},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        json broken = good;
        c.breakIt(broken);
        PlaneCatalogue catalogue;
        EXPECT_FALSE(catalogue.LoadFromText(broken.dump()));
        EXPECT_NE(catalogue.Error().find(c.message), std::string::npos) << catalogue.Error();
        EXPECT_FALSE(catalogue.IsLoaded());
        // A refused load must leave no planes behind, even when the fault sits late in the list.
        EXPECT_EQ(catalogue.Count(), 0);
    }
    PlaneCatalogue notJson;
    EXPECT_FALSE(notJson.LoadFromText("{\"planes\": [1, 2"));
    EXPECT_EQ(notJson.Error(), "not valid JSON");
}

TEST(PlaneCatalogue, ReadsAPlanesShapeAndKeepsTheKindsUsualOneWithoutIt) {
    json text = json::parse(ShippedText());
    json& first = text["planes"][1];
    first["shape"] = {{"length", 0.75}, {"depth", 1.4}, {"wingAt", -0.05}, {"wing", "high"},
                      {"sweep", 30}, {"tail", "twin"}, {"finHeight", 1.2}};
    // Removes any shape the shipped file may give plane 2, so the defaults checked below do not
    // depend on the content.
    text["planes"][2].erase("shape");
    PlaneCatalogue catalogue;
    ASSERT_TRUE(catalogue.LoadFromText(text.dump())) << catalogue.Error();
    const PlaneShape& shape = catalogue.Find(1)->shape;
    EXPECT_FLOAT_EQ(shape.length, 0.75f);
    EXPECT_FLOAT_EQ(shape.depth, 1.4f);
    EXPECT_FLOAT_EQ(shape.wingAt, -0.05f);
    EXPECT_EQ(shape.wing, WingHeight::High);
    EXPECT_FLOAT_EQ(shape.sweep, 30.0f);
    EXPECT_EQ(shape.tail, TailShape::Twin);
    EXPECT_FLOAT_EQ(shape.finHeight, 1.2f);
    const PlaneShape& plain = catalogue.Find(2)->shape;
    EXPECT_EQ(plain.length, 1.0f);
    EXPECT_EQ(plain.wing, WingHeight::Low);
    EXPECT_EQ(plain.tail, TailShape::Usual);
}

TEST(PlaneCatalogue, ReadsFromTheContentFolderOrAnExplicitFile) {
    // mkdtemp overwrites the X characters with the name it made, so this has to be a writable
    // array, not a pointer to a literal.
    char pattern[] = "/tmp/propwash-catalogue-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::filesystem::path dir = pattern;
    json data = json::parse(ShippedText());
    // The changed name tells this copy from the shipped file, so the checks below prove which file
    // was read.
    data["planes"][0]["name"] = "Учебный";
    // The temporary stream closes at the end of the statement, so the whole text is on disk before
    // the first load.
    std::ofstream(dir / "planes.json") << data.dump();

    PlaneCatalogue explicitFile;
    EXPECT_TRUE(explicitFile.LoadFromFile((dir / "planes.json").string())) << explicitFile.Error();
    EXPECT_EQ(explicitFile.Find(0)->name, "Учебный");

    // The value is copied because setenv may invalidate the pointer from getenv. The pointer
    // itself is later tested for null alone, to tell an unset variable, which must be unset again,
    // from an empty one.
    const char* before = std::getenv("PROPWASH_DATA_DIR");
    std::string saved = before ? before : "";
    ::setenv("PROPWASH_DATA_DIR", dir.c_str(), 1);
    PlaneCatalogue fromEnvironment;
    EXPECT_TRUE(fromEnvironment.LoadFromFile());
    EXPECT_EQ(fromEnvironment.Find(0)->name, "Учебный");
    // Later tests in this process find their content through the same variable, so it goes back to
    // its old state before the folder is deleted.
    if (before) ::setenv("PROPWASH_DATA_DIR", saved.c_str(), 1);
    else ::unsetenv("PROPWASH_DATA_DIR");

    PlaneCatalogue missing;
    EXPECT_FALSE(missing.LoadFromFile((dir / "absent.json").string()));
    EXPECT_NE(missing.Error().find("cannot open"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// The flight's speed and score rules, to judge the catalogue's numbers by what a flight gives.
struct FlightResult {
    // Grows by compounding: the score so far raises what the next tenth of a second pays.
    float score = 0.0f;
    float distance = 0.0f;  // metres
};

// A jet's boost does not depend on speed, while a propeller plane's halves when its speed doubles:
// power 1000 and weight 3000 give about 2.45 at speed 300 and 1.23 at 600. The divisions need a
// weight above 0, which the loader enforces, and a speed above 0.
float Boost(const PlaneSpec& p, float speed) {
    return p.isReactive ? p.power * 1700.0f / p.weight : p.power * 0.7355f * 3000.0f / (speed * p.weight);
}

// Top speed raises the multiplier and nimble handling lowers it: planeMultiplier 1, maxSpeed 600
// and controllAbility 4 give 1 + 600 / 400 = 2.5.
float Multiplier(const PlaneSpec& p) { return p.planeMultiplier + p.maxSpeed / (p.controllAbility * 100.0f); }

// A steady pilot: one second climbing, one second diving, for `seconds`, 50 physics steps a second.
FlightResult Fly(const PlaneSpec& p, float seconds) {
    FlightResult r;
    float speed = p.startSpeed, floorSpeed = p.startSpeed * 0.95f;
    bool reachedMax = false;
    int steps = static_cast<int>(seconds * 50.0f);
    for (int step = 0; step < steps; ++step) {
        // Integer division groups the steps by second: steps 0 to 49 climb, 50 to 99 dive, 100 to
        // 149 climb again.
        bool climbing = (step / 50) % 2 == 0;
        float boost = Boost(p, speed);
        // Climbing costs speed only while it is above both the starting speed and the floor. The
        // test comes before the subtraction, so one step can still end slightly below them.
        if (climbing && speed > p.startSpeed && speed > floorSpeed) speed -= boost / 9.5f;
        if (!climbing && speed < p.maxSpeed) speed += boost / 9.5f;
        if (step % 5 == 4) {  // the 0.1 s routines
            // The speed may have just changed, and a propeller plane's boost changes with it, so
            // the earlier value is stale here.
            boost = Boost(p, speed);
            if (speed < p.maxSpeed) {
                speed += boost / 10.0f;
                // The floor gains an eighth of what the speed gains, so a longer flight keeps more
                // of its speed in a climb. Once the top speed has been reached the floor stays
                // where it is, even if the speed drops again.
                if (!reachedMax) floorSpeed += boost / 80.0f;
            } else {
                reachedMax = true;
            }
            // At speed 330 with a multiplier of 2, a fresh flight earns 10 * 2 = 20 points per
            // tenth of a second; at a score of 60000 the same moment earns 40.
            r.score += (1.0f + r.score / 60000.0f) * (speed / 33.0f) * Multiplier(p);
            // Speed is in km/h: 360 is 100 metres a second, so a tenth of a second adds 360 / 36 =
            // 10 metres.
            r.distance += speed / 36.0f;
        }
    }
    return r;
}

// Pays for levels one by one out of the experience, each costing 8.7 % more than the last. With
// startSpeed 300 and a boost of 2 the base is 2718, so 5000 buys level 2 and leaves 2282, short of
// the next 2954. The loop's own limit ends it for huge experience, and the result is capped at 50.
// Callers pass the distance flown as experience.
int LevelAfter(const PlaneSpec& p, float experience) {
    float base = 9.0f * p.startSpeed + 9.0f * Boost(p, p.startSpeed);
    int level = 1;
    float cost = base;
    while (experience >= cost && level < 60) {
        experience -= cost;
        ++level;
        cost = base * std::pow(1.087f, static_cast<float>(level - 1));
    }
    return std::min(level, 50);
}

TEST(PlaneCatalogue, NumbersMakeAGoodGame) {
    const PlaneCatalogue& c = Shipped();
    ASSERT_TRUE(c.IsLoaded()) << c.Error();
    std::map<std::string, std::vector<float>> multipliers, scores;
    for (const PlaneSpec& p : c.Planes()) {
        SCOPED_TRACE(p.name);
        EXPECT_GT(p.startSpeed, 150.0f);
        EXPECT_GT(p.maxSpeed, p.startSpeed * 1.2f) << "room to gain speed by diving";
        // Handling is the greatest climb rate in units per second; the band is 8.6 units high.
        EXPECT_GE(p.controllAbility, 2.5f);
        EXPECT_LE(p.controllAbility, 6.0f);
        float boost = Boost(p, p.startSpeed);
        EXPECT_GT(boost, 1.0f) << "a plane that can hardly accelerate is no fun";
        EXPECT_LT(boost, 12.0f);
        FlightResult flight = Fly(p, 45.0f);
        EXPECT_TRUE(std::isfinite(flight.score));
        multipliers[p.rarity].push_back(Multiplier(p));
        scores[p.rarity].push_back(flight.score);
    }
    // An empty group divides 0 by 0 and gives NaN, which fails the comparisons below, so a rarity
    // without planes cannot pass unnoticed.
    auto mean = [](const std::vector<float>& v) {
        float sum = 0;
        for (float x : v) sum += x;
        return sum / static_cast<float>(v.size());
    };
    // Neighbours are compared in this order, so both averages must rise at each of the three
    // steps. Winter stands outside the ladder and has to beat common alone.
    const char* ladder[] = {"common", "rare", "veryRare", "legendary"};
    for (int i = 0; i + 1 < 4; ++i) {
        EXPECT_LT(mean(multipliers[ladder[i]]), mean(multipliers[ladder[i + 1]])) << ladder[i + 1];
        EXPECT_LT(mean(scores[ladder[i]]), mean(scores[ladder[i + 1]])) << ladder[i + 1];
    }
    EXPECT_GT(mean(multipliers["winter"]), mean(multipliers["common"]));

    // The first flight on the starting plane pays coins, and its level takes a few flights.
    const PlaneSpec& starter = *c.Find(0);
    for (float seconds : {30.0f, 45.0f, 60.0f}) {
        FlightResult first = Fly(starter, seconds);
        // A score of 10000 at level 2 pays 200 * 102 / 100 = 204 coins: the level adds one percent
        // each, counted after the flight's distance has been credited.
        float coins = first.score / 50.0f * (LevelAfter(starter, first.distance) + 100) / 100.0f;
        EXPECT_GT(coins, 50.0f) << seconds << " s";
        EXPECT_LT(coins, 1000.0f) << seconds << " s";
    }
    // Three points hold the levelling curve in place: one flight reaches level 3 at most, five
    // stay below 10, and a thousand end exactly at the cap.
    FlightResult typical = Fly(starter, 45.0f);
    EXPECT_LE(LevelAfter(starter, typical.distance), 3);
    EXPECT_LT(LevelAfter(starter, typical.distance * 5.0f), 10);
    EXPECT_EQ(LevelAfter(starter, typical.distance * 1000.0f), 50);
    for (const PlaneSpec& p : c.Planes()) EXPECT_GE(Multiplier(p), Multiplier(starter) * 0.95f) << p.name;
}

}  // namespace
}  // namespace propwash
