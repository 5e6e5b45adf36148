/*
 * Turns the plane data's JSON into checked PlaneSpec records and answers lookups on them. Both
 * loaders go through PlaneList(), which gives the shared CatalogueList the count limits, a check
 * for one plane (ReadPlane) and a check for the whole list (FillsEveryRarityList). For one plane,
 * ReadFields tests types and ranges first, then CheckRules compares the values with each other.
 * The readers stop at the first problem, put a message in `error` and return false. CheckRules
 * makes an id equal its index, which lets Find use the id as a position.
 */
#include "game/content/PlaneCatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/content/CatalogueList.h"

#ifndef PROPWASH_INSTALLED_DATA_DIR
// Used only when the build does not define its own path; ContentDirectory() looks here before the
// source tree.
#define PROPWASH_INSTALLED_DATA_DIR "/usr/local/share/propwash/data"
#endif
#ifndef PROPWASH_SOURCE_DIR
#define PROPWASH_SOURCE_DIR "."
#endif

namespace propwash {

namespace {

using nlohmann::json;

// The position of a word is its rarity code: "veryRare" is 2. Reordering changes the meaning of
// every code, and CheckRules also relies on the rising order. If kRarityCount grows without a new
// word here, the last slot holds a null pointer that RarityCode would compare with.
constexpr std::array<const char*, PlaneCatalogue::kRarityCount> kRarityWords{
    "common", "rare", "veryRare", "legendary", "winter"};
constexpr std::array<const char*, 7> kNations{"GER", "USA", "RUS", "BRI", "JAP", "CHE", "ITA"};

// Reads a positive finite number; the message names the field when it is missing or wrong.
bool ReadPositive(const json& plane, const char* key, float& out, std::string& error) {
    // find() gives end() for an absent key and also when `plane` is not an object, so a stray
    // value in the list ends in an error message instead of an exception.
    auto it = plane.find(key);
    if (it == plane.end() || !it->is_number()) {
        error = std::string(key) + " must be a number";
        return false;
    }
    double value = it->get<double>();
    if (!std::isfinite(value) || value <= 0.0) {
        error = std::string(key) + " must be greater than 0";
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

bool ReadText(const json& plane, const char* key, std::string& out, std::string& error) {
    auto it = plane.find(key);
    // The type test must come before get<std::string>(), which throws on any other type.
    if (it == plane.end() || !it->is_string() || it->get<std::string>().empty()) {
        error = std::string(key) + " must be a non-empty text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// The words are matched exactly, capitals included. An absent or empty kind gets ReadText's
// message, an unfamiliar one the message below.
bool ReadKind(const json& plane, PlaneKind& out, std::string& error) {
    std::string word;
    if (!ReadText(plane, "kind", word, error)) return false;
    if (word == "fighter") out = PlaneKind::Fighter;
    else if (word == "bomber") out = PlaneKind::Bomber;
    else if (word == "jet") out = PlaneKind::Jet;
    else {
        error = "unknown kind \"" + word + "\" (fighter, bomber or jet)";
        return false;
    }
    return true;
}

// A number of the "shape" object within [lo, hi]; absent keeps the default.
bool ReadShapeNumber(const json& shape, const char* key, float lo, float hi, float& out, std::string& error) {
    auto it = shape.find(key);
    if (it == shape.end()) return true;
    // A value of the wrong type becomes NAN so that one test and one message cover both mistakes.
    // Comparisons with NAN are false, so it is isfinite that catches it.
    double value = it->is_number() ? it->get<double>() : NAN;
    if (!std::isfinite(value) || value < lo || value > hi) {
        // A stream prints a bound such as 0.15 briefly, where std::to_string would give 0.150000.
        std::ostringstream message;
        message << "shape." << key << " must be a number from " << lo << " to " << hi;
        error = message.str();
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// Stores the matching word's position as the enum value, so `words` must follow the enum's
// declaration order: "mid" at position 1 becomes WingHeight::Mid. An absent key keeps the default,
// while a value that is not text matches nothing and gets the list of allowed words.
template <typename Enum, std::size_t N>
bool ReadShapeWord(const json& shape, const char* key, const std::array<const char*, N>& words, Enum& out,
                   std::string& error) {
    auto it = shape.find(key);
    if (it == shape.end()) return true;
    for (std::size_t i = 0; i < N; ++i) {
        if (it->is_string() && it->get<std::string>() == words[i]) {
            out = static_cast<Enum>(i);
            return true;
        }
    }
    error = std::string("shape.") + key + " must be one of";
    for (std::size_t i = 0; i < N; ++i) error += std::string(i == 0 ? " " : ", ") + words[i];
    return false;
}

constexpr std::array<const char*, 3> kWingHeights{"low", "mid", "high"};
// In the order of TailShape, as kWingHeights is in that of WingHeight, because ReadShapeWord casts
// the position.
constexpr std::array<const char*, 7> kTailShapes{"usual", "round", "square", "swept", "high", "twin", "tailless"};

bool ReadShape(const json& plane, PlaneShape& out, std::string& error) {
    auto it = plane.find("shape");
    if (it == plane.end()) return true;
    if (!it->is_object()) {
        error = "shape must be an object";
        return false;
    }
    // The readers below take an absent key as "use the default", so a misspelt "lenght" would pass
    // unnoticed without this check. A new shape field needs both an entry in kKeys and a read
    // below.
    for (const auto& item : it->items()) {
        // A named copy: clang 14 (the browser build's) cannot capture a structured binding.
        const std::string& key = item.key();
        static constexpr std::array<const char*, 7> kKeys{"length", "depth", "wingAt", "wing", "sweep", "tail", "finHeight"};
        if (std::find_if(kKeys.begin(), kKeys.end(), [&key](const char* k) { return key == k; }) == kKeys.end()) {
            error = "shape has an unknown field \"" + key + "\"";
            return false;
        }
    }
    const json& shape = *it;
    using S = PlaneShape;
    return ReadShapeNumber(shape, "length", S::kMinLength, S::kMaxLength, out.length, error) &&
           ReadShapeNumber(shape, "depth", S::kMinDepth, S::kMaxDepth, out.depth, error) &&
           ReadShapeNumber(shape, "wingAt", -S::kMaxWingShift, S::kMaxWingShift, out.wingAt, error) &&
           ReadShapeWord(shape, "wing", kWingHeights, out.wing, error) &&
           ReadShapeNumber(shape, "sweep", 0.0f, S::kMaxSweep, out.sweep, error) &&
           ReadShapeWord(shape, "tail", kTailShapes, out.tail, error) &&
           ReadShapeNumber(shape, "finHeight", S::kMinFin, S::kMaxFin, out.finHeight, error);
}

// Appends to `out` and looks for duplicates there, so `out` must start empty. An empty array
// passes here; CheckRules then allows it for plane 0 only.
bool ReadLists(const json& plane, std::vector<int>& out, std::string& error) {
    auto it = plane.find("rarityLists");
    if (it == plane.end() || !it->is_array()) {
        error = "rarityLists must be a list of rarity words";
        return false;
    }
    for (const json& entry : *it) {
        // An entry that is not text gets -1 like an unknown word; dump() can print either in the
        // message.
        int code = entry.is_string() ? PlaneCatalogue::RarityCode(entry.get<std::string>()) : -1;
        if (code < 0) {
            error = "rarityLists holds an unknown rarity " + entry.dump();
            return false;
        }
        if (std::find(out.begin(), out.end(), code) != out.end()) {
            error = "rarityLists names " + entry.dump() + " twice";
            return false;
        }
        out.push_back(code);
    }
    // CheckRules takes back() as the highest code: "legendary", "rare" is stored as 1, 3.
    std::sort(out.begin(), out.end());
    return true;
}

bool ReadFields(const json& plane, PlaneSpec& planeSpec, std::string& error) {
    auto id = plane.find("id");
    // A number written as 3.0 is refused too, since the parser holds it as floating point.
    if (id == plane.end() || !id->is_number_integer()) {
        error = "id must be an integer";
        return false;
    }
    planeSpec.id = id->get<int>();
    auto variant = plane.find("artVariant");
    if (variant != plane.end()) {
        if (!variant->is_number_integer() || variant->get<int>() < 0 || variant->get<int>() > 2) {
            error = "artVariant must be 0, 1 or 2";
            return false;
        }
        planeSpec.artVariant = variant->get<int>();
    }
    if (!ReadShape(plane, planeSpec.shape, error)) return false;
    auto jet = plane.find("isReactive");
    if (jet == plane.end() || !jet->is_boolean()) {
        error = "isReactive must be true or false";
        return false;
    }
    planeSpec.isReactive = jet->get<bool>();
    // Nation and rarity are only checked to be non-empty text here; CheckRules matches them
    // against the known words.
    return ReadText(plane, "name", planeSpec.name, error) && ReadText(plane, "nation", planeSpec.nation, error) &&
           ReadKind(plane, planeSpec.kind, error) && ReadText(plane, "rarity", planeSpec.rarity, error) &&
           ReadPositive(plane, "startSpeed", planeSpec.startSpeed, error) &&
           ReadPositive(plane, "maxSpeed", planeSpec.maxSpeed, error) &&
           ReadPositive(plane, "controllAbility", planeSpec.controllAbility, error) &&
           ReadPositive(plane, "weight", planeSpec.weight, error) &&
           ReadPositive(plane, "power", planeSpec.power, error) &&
           ReadPositive(plane, "planeMultiplier", planeSpec.planeMultiplier, error) &&
           ReadLists(plane, planeSpec.rarityLists, error);
}

// The rules that tie one plane's values together and to the rest of the game.
bool CheckRules(const PlaneSpec& planeSpec, int index, std::string& error) {
    if (planeSpec.id != index) {
        error = "id " + std::to_string(planeSpec.id) + " is out of order (expected " + std::to_string(index) + ")";
        return false;
    }
    if (!PlaneCatalogue::IsKnownNation(planeSpec.nation)) {
        error = "unknown nation \"" + planeSpec.nation + "\"";
        return false;
    }
    int rarity = PlaneCatalogue::RarityCode(planeSpec.rarity);
    if (rarity < 0) {
        error = "unknown rarity \"" + planeSpec.rarity + "\"";
        return false;
    }
    if (planeSpec.maxSpeed <= planeSpec.startSpeed) {
        error = "maxSpeed must be greater than startSpeed";
        return false;
    }
    // The flag in the data and kJetIds must agree in both directions, so making another plane a
    // jet means changing both, along with the ids spelt out in the message below.
    bool jetId = PlaneCatalogue::IsJetId(planeSpec.id);
    if (planeSpec.isReactive != jetId) {
        error = jetId ? "isReactive must be true: this id is a jet in flight"
                      : "isReactive must be false: only planes 13, 19, 21, 27, 34 and 37 are jets";
        return false;
    }
    if ((planeSpec.kind == PlaneKind::Jet) != planeSpec.isReactive) {
        error = "kind must be \"jet\" exactly for jets";
        return false;
    }
    // The starting plane returns early because the list rules below would refuse its empty
    // rarityLists.
    if (planeSpec.id == 0) {
        if (rarity != 0 || !planeSpec.rarityLists.empty()) {
            error = "the starting plane must be common and stand in no rarity list";
            return false;
        }
        return true;
    }
    const auto& lists = planeSpec.rarityLists;
    // Passing this test also proves the list is not empty, which back() below needs. A "rare"
    // plane (1) may stand in lists 0 and 1, but with 1 and 3 it is refused, as 3 would make it
    // legendary.
    if (std::find(lists.begin(), lists.end(), rarity) == lists.end()) {
        error = "rarityLists must include its own rarity \"" + planeSpec.rarity + "\"";
        return false;
    }
    // The hangars name a plane by the highest list that holds it; that must be its rarity word.
    if (lists.back() != rarity) {
        error = std::string("rarityLists makes it \"") + PlaneCatalogue::RarityWord(lists.back()) +
                "\" in the hangars, but its rarity is \"" + planeSpec.rarity + "\"";
        return false;
    }
    return true;
}

// CheckRules runs only after ReadFields succeeds, since it needs filled fields and sorted lists.
bool ReadPlane(const json& plane, int index, PlaneSpec& planeSpec, std::string& error) {
    return ReadFields(plane, planeSpec, error) && CheckRules(planeSpec, index, error);
}

// Every hangar list must have a plane to drop.
bool FillsEveryRarityList(const std::vector<PlaneSpec>& planes, std::string& error) {
    for (int code = 0; code < PlaneCatalogue::kRarityCount; ++code) {
        auto holds = [code](const PlaneSpec& plane) {
            return std::find(plane.rarityLists.begin(), plane.rarityLists.end(), code) != plane.rarityLists.end();
        };
        if (std::none_of(planes.begin(), planes.end(), holds)) {
            error = std::string("the rarity list \"") + PlaneCatalogue::RarityWord(code) + "\" is empty";
            return false;
        }
    }
    return true;
}

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for both loaders.
const CatalogueList<PlaneSpec>& PlaneList() {
    static const CatalogueList<PlaneSpec> list({"planes.json", "planes", "plane",
                                                static_cast<std::size_t>(PlaneCatalogue::kMinPlanes),
                                                static_cast<std::size_t>(PlaneCatalogue::kMaxPlanes)},
                                               &ReadPlane, &FillsEveryRarityList);
    return list;
}

}  // namespace

bool PlaneCatalogue::LoadFromFile(const std::string& path) { return PlaneList().LoadFromFile(path, _planes, _error); }

bool PlaneCatalogue::LoadFromText(std::string_view jsonText) {
    return PlaneList().LoadFromText(jsonText, _planes, _error);
}

// With an empty catalogue every id gives null. The pointer leads into _planes, so do not keep it
// across another load.
const PlaneSpec* PlaneCatalogue::Find(int id) const {
    if (id < 0 || id >= Count()) return nullptr;
    return &_planes[static_cast<std::size_t>(id)];
}

// A plane standing in several lists is returned for each of their codes; an unknown code gives an
// empty result.
std::vector<int> PlaneCatalogue::RarityList(int rarityCode) const {
    std::vector<int> ids;
    for (const PlaneSpec& plane : _planes) {
        const auto& lists = plane.rarityLists;
        if (std::find(lists.begin(), lists.end(), rarityCode) != lists.end()) ids.push_back(plane.id);
    }
    return ids;
}

// The position in the result is the plane's id.
std::vector<std::string> PlaneCatalogue::Names() const {
    std::vector<std::string> names;
    names.reserve(_planes.size());
    for (const PlaneSpec& plane : _planes) names.push_back(plane.name);
    return names;
}

std::string PlaneCatalogue::ContentDirectory() {
    const char* fromEnvironment = std::getenv("PROPWASH_DATA_DIR");
    // A variable set to nothing counts as unset. A folder named here is returned without checking
    // that it exists.
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
    // An installed game finds its content under its prefix; a build tree reads the sources' data/.
    const std::filesystem::path installed = PROPWASH_INSTALLED_DATA_DIR;
    // With an error code the file test reports trouble through it instead of throwing, and such a
    // path simply counts as not installed.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(installed / "planes.json", ignored)) return installed.string();
    return std::string(PROPWASH_SOURCE_DIR) + "/data";
}

bool PlaneCatalogue::IsJetId(int id) {
    return std::find(kJetIds.begin(), kJetIds.end(), id) != kJetIds.end();
}

int PlaneCatalogue::RarityCode(std::string_view word) {
    for (int code = 0; code < kRarityCount; ++code)
        if (word == kRarityWords[static_cast<std::size_t>(code)]) return code;
    return -1;
}

// A code out of range gives an empty text, not null, so the result can be joined into a message
// directly.
const char* PlaneCatalogue::RarityWord(int code) {
    if (code < 0 || code >= kRarityCount) return "";
    return kRarityWords[static_cast<std::size_t>(code)];
}

bool PlaneCatalogue::IsKnownNation(std::string_view code) {
    return std::find(kNations.begin(), kNations.end(), code) != kNations.end();
}

}  // namespace propwash
