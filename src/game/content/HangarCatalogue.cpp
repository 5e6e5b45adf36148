/*
 * Turns the hangar list's JSON into checked HangarSpec entries, where a hangar's id is also its
 * index. CatalogueList drives the load and calls ReadHangar() for each entry: ReadFields() checks
 * every field by itself, then CheckRules() checks how the fields fit together. The first fault
 * ends the load with an empty list and a reason in _error. The helpers return false with the
 * reason set, so they can be chained with &&.
 */
#include "game/content/HangarCatalogue.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "game/content/CatalogueList.h"

namespace propwash {

namespace {

using nlohmann::json;

// A roll is an integer from 1 to 10000; a coupon tier list starts above every roll.
constexpr double kHighestRoll = 10000.0;

// Stores the value before checking its range, so out is meaningful only when this returns true.
bool ReadNumber(const json& hangar, const char* key, double minimum, double& out, std::string& error) {
    auto it = hangar.find(key);
    if (it == hangar.end() || !it->is_number()) {
        error = std::string(key) + " must be a number";
        return false;
    }
    out = it->get<double>();
    if (!std::isfinite(out) || out < minimum) {
        // The cast makes the message read "at least 0" and not "at least 0.000000"; it would cut
        // the fraction off a minimum such as 0.5.
        error = std::string(key) + " must be at least " + std::to_string(static_cast<long long>(minimum));
        return false;
    }
    return true;
}

// Compares as long long before narrowing, so a number too big for an int is refused and not cut
// down. The limit of 1000000000 fits an int.
bool ReadInt(const json& hangar, const char* key, int& out, std::string& error) {
    auto it = hangar.find(key);
    if (it == hangar.end() || !it->is_number_integer() || it->get<long long>() < 0 ||
        it->get<long long>() > 1000000000LL) {
        error = std::string(key) + " must be a whole number from 0";
        return false;
    }
    out = it->get<int>();
    return true;
}

// Appends to out, which must be empty on entry. An empty list is refused here because CheckRules()
// reads the first threshold without looking.
bool ReadTiers(const json& hangar, std::vector<float>& out, std::string& error) {
    auto it = hangar.find("moneyChances");
    if (it == hangar.end() || !it->is_array() || it->empty()) {
        error = "moneyChances must be a non-empty list of thresholds";
        return false;
    }
    for (const json& entry : *it) {
        if (!entry.is_number() || !std::isfinite(entry.get<double>())) {
            error = "moneyChances must hold numbers";
            return false;
        }
        float value = entry.get<float>();
        // The order is strict, so equal neighbours fail: 10001, 6000, 1500 passes and 10001, 6000,
        // 6000 does not. The comparison uses the stored floats, so two numbers that round to the
        // same float count as equal.
        if (!out.empty() && value >= out.back()) {
            error = "moneyChances must be in descending order";
            return false;
        }
        out.push_back(value);
    }
    return true;
}

// The list may be empty but the key must be present: a money hangar has to state an empty list.
// Whether the length suits the kind is left to CheckRules().
bool ReadRewards(const json& hangar, std::vector<int>& out, std::string& error) {
    auto it = hangar.find("couponsRewards");
    if (it == hangar.end() || !it->is_array()) {
        error = "couponsRewards must be a list";
        return false;
    }
    for (const json& entry : *it) {
        if (!entry.is_number_integer() || entry.get<long long>() <= 0 || entry.get<long long>() > 1000000) {
            error = "couponsRewards must hold whole numbers above 0";
            return false;
        }
        out.push_back(entry.get<int>());
    }
    return true;
}

// A missing kind, one that is not text and an unknown word all end in the same error. The match is
// exact, so "Money" is refused.
bool ReadKind(const json& hangar, HangarKind& out, std::string& error) {
    auto it = hangar.find("kind");
    std::string word = it != hangar.end() && it->is_string() ? it->get<std::string>() : "";
    if (word == "money") out = HangarKind::Money;
    else if (word == "coupons") out = HangarKind::Coupons;
    else {
        error = "kind must be \"money\" or \"coupons\"";
        return false;
    }
    return true;
}

bool ReadFields(const json& hangar, HangarSpec& hangarSpec, std::string& error) {
    auto id = hangar.find("id");
    if (id == hangar.end() || !id->is_number_integer()) {
        error = "id must be an integer";
        return false;
    }
    hangarSpec.id = id->get<int>();
    auto name = hangar.find("name");
    if (name == hangar.end() || !name->is_string() || name->get<std::string>().empty()) {
        error = "name must be a non-empty text";
        return false;
    }
    hangarSpec.name = name->get<std::string>();
    auto winter = hangar.find("isWinterContainer");
    if (winter == hangar.end() || !winter->is_boolean()) {
        error = "isWinterContainer must be true or false";
        return false;
    }
    hangarSpec.isWinterContainer = winter->get<bool>();
    double planeChance = 0.0, rechargeTime = 0.0, fixedReward = 0.0;
    // The chain stops at the first field that fails, so error keeps that field's reason. Every
    // field is required, even one that the hangar's kind must leave at 0 or empty.
    bool ok = ReadKind(hangar, hangarSpec.kind, error) && ReadInt(hangar, "price", hangarSpec.price, error) &&
              ReadNumber(hangar, "planeChance", 0.0, planeChance, error) &&
              ReadTiers(hangar, hangarSpec.moneyChances, error) && ReadRewards(hangar, hangarSpec.couponsRewards, error) &&
              ReadInt(hangar, "dayLimit", hangarSpec.dayLimit, error) &&
              ReadNumber(hangar, "rechargeTime", 0.0, rechargeTime, error) &&
              ReadNumber(hangar, "fixedReward", 0.0, fixedReward, error);
    // These are copied even after a failure; that does no harm, since CatalogueList drops an entry
    // whose reader returned false.
    hangarSpec.planeChance = static_cast<float>(planeChance);
    hangarSpec.rechargeTime = static_cast<float>(rechargeTime);
    hangarSpec.fixedReward = static_cast<float>(fixedReward);
    return ok;
}

// Expects an entry that ReadFields() accepted, above all one with at least one threshold.
bool CheckRules(const HangarSpec& hangarSpec, int index, std::string& error) {
    // Find() uses the id as an index, so ids must run 0, 1, 2 in file order. This also rules out
    // duplicates and gaps.
    if (hangarSpec.id != index) {
        error = "id " + std::to_string(hangarSpec.id) + " is out of order (expected " + std::to_string(index) + ")";
        return false;
    }
    if (hangarSpec.kind == HangarKind::Coupons) {
        // A threshold of exactly 10000 fails, because the highest roll would reach it and the
        // first threshold has no reward of its own.
        if (hangarSpec.moneyChances.front() <= kHighestRoll) {
            error = "a coupon hangar's first threshold must lie above 10000";
            return false;
        }
        // Thresholds 10001, 5000 and 1000 need two rewards. A single threshold goes with an empty
        // reward list.
        if (hangarSpec.couponsRewards.size() + 1 != hangarSpec.moneyChances.size()) {
            error = "couponsRewards needs one reward per threshold after the first";
            return false;
        }
        if (hangarSpec.isWinterContainer || hangarSpec.fixedReward != 0.0f) {
            error = "only a money hangar can be the winter hangar or pay a fixed reward";
            return false;
        }
    } else if (!hangarSpec.couponsRewards.empty()) {
        error = "a money hangar pays no coupons";
        return false;
    }
    // Only money hangars get this far with the winter flag set, as the coupon branch has already
    // refused it.
    if (hangarSpec.isWinterContainer && (hangarSpec.price != 0 || hangarSpec.rechargeTime <= 0.0f)) {
        error = "the winter hangar needs price 0 and a recharge time above 0";
        return false;
    }
    // A recharge time of 0 is accepted only together with a price, so no hangar is both free and
    // without a wait.
    if (hangarSpec.price == 0 && hangarSpec.rechargeTime <= 0.0f && !hangarSpec.isWinterContainer) {
        error = "a hangar with price 0 needs a recharge time";
        return false;
    }
    return true;
}

bool ReadHangar(const json& hangar, int index, HangarSpec& hangarSpec, std::string& error) {
    return ReadFields(hangar, hangarSpec, error) && CheckRules(hangarSpec, index, error);
}

// Built on the first call and then shared by both loaders. It gives no upper limit and no rule
// over the whole list, so a rule that compares hangars with each other would need a CheckList
// here.
const CatalogueList<HangarSpec>& HangarList() {
    static const CatalogueList<HangarSpec> list(
        {"hangars.json", "hangars", "hangar", static_cast<std::size_t>(HangarCatalogue::kMinHangars)}, &ReadHangar);
    return list;
}

}  // namespace

// On failure the reason names the file and, for a faulty entry, its index, as in "hangar 2: price
// must be a whole number from 0" after the file's name.
bool HangarCatalogue::LoadFromFile(const std::string& path) {
    return HangarList().LoadFromFile(path, _hangars, _error);
}

bool HangarCatalogue::LoadFromText(std::string_view jsonText) {
    return HangarList().LoadFromText(jsonText, _hangars, _error);
}

// The pointer leads into _hangars, so the next load makes it invalid; look the hangar up again
// after loading.
const HangarSpec* HangarCatalogue::Find(int id) const {
    if (id < 0 || id >= Count()) return nullptr;
    return &_hangars[static_cast<std::size_t>(id)];
}

}  // namespace propwash
