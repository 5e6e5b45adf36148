#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace propwash {

// How a plane is drawn; the flight never reads it.
enum class PlaneKind { Fighter, Bomber, Jet };

// Where the wing meets the fuselage, seen from the side.
enum class WingHeight { Low, Mid, High };
// The tail's outline: the kind's usual fin, a rounded (elliptic) one, a square-topped one, a fin leaning
// back, a tall swept fin with the tailplane high on it, twin end-plate fins, or no tailplane at all.
enum class TailShape { Usual, Round, Square, Swept, High, Twin, Tailless };

// The few proportions that tell one plane's silhouette from another's (the "shape" object of
// data/planes.json); the defaults draw the kind's usual plane.
struct PlaneShape {
    float length = 1.0f;     // share of the kind's usual length; the flight's collider follows it
    float depth = 1.0f;      // fuselage depth, as a share of the usual
    float wingAt = 0.0f;     // the wing moved forward (+) or back (-), in plane lengths
    WingHeight wing = WingHeight::Low;
    float sweep = 0.0f;      // degrees the wing leans back beyond its taper
    TailShape tail = TailShape::Usual;
    float finHeight = 1.0f;  // share of the usual fin height

    static constexpr float kMinLength = 0.5f, kMaxLength = 1.3f;
    static constexpr float kMinDepth = 0.6f, kMaxDepth = 1.8f;
    static constexpr float kMaxWingShift = 0.15f;
    static constexpr float kMaxSweep = 50.0f;
    static constexpr float kMinFin = 0.6f, kMaxFin = 1.5f;
};

// One plane template of the catalogue (data/planes.json). The flight values keep the names of the
// menu's `Plane` record so that the record is filled field by field.
struct PlaneSpec {
    int id = 0;
    std::string name;             // Russian display name
    std::string nation;           // "GER", "USA", "RUS", "BRI", "JAP", "CHE" or "ITA"
    PlaneKind kind = PlaneKind::Fighter;
    int artVariant = 0;           // 0..2, picks a silhouette of the kind (see data/README.md)
    PlaneShape shape;             // its proportions within the kind
    std::string rarity;           // "common", "rare", "veryRare", "legendary" or "winter"
    float startSpeed = 0.0f;      // km/h
    float maxSpeed = 0.0f;        // km/h
    float controllAbility = 0.0f; // greatest vertical speed, engine units per second
    float weight = 0.0f;          // kg
    float power = 0.0f;           // horsepower, or kilonewtons of thrust for a jet
    float planeMultiplier = 0.0f; // base score multiplier
    bool isReactive = false;      // jet
    std::vector<int> rarityLists; // rarity codes 0..4 of the hangar lists that hold this plane
};

// The plane catalogue: reads data/planes.json and refuses a file that would break the game
// (a zero weight, a jet at the wrong id, a rarity the hangars cannot agree with). It never throws;
// a failed load leaves the catalogue empty and says why in Error().
class PlaneCatalogue {
public:
    static constexpr int kMinPlanes = 40;
    static constexpr int kMaxPlanes = 50;
    static constexpr std::array<int, 6> kJetIds{13, 19, 21, 27, 34, 37};
    static constexpr int kRarityCount = 5;

    // Loads `path`, or data/planes.json of ContentDirectory() when `path` is empty.
    bool LoadFromFile(const std::string& path = {});
    bool LoadFromText(std::string_view jsonText);

    bool IsLoaded() const { return !_planes.empty(); }
    const std::string& Error() const { return _error; }
    int Count() const { return static_cast<int>(_planes.size()); }
    const std::vector<PlaneSpec>& Planes() const { return _planes; }
    // Null for an id outside the catalogue.
    const PlaneSpec* Find(int id) const;
    // Plane ids of one hangar rarity list (0 common .. 4 winter), in id order.
    std::vector<int> RarityList(int rarityCode) const;
    std::vector<std::string> Names() const;

    // The folder of the content files: $PROPWASH_DATA_DIR when set, else <prefix>/share/propwash/data
    // of an installed game, else the source tree's data/.
    static std::string ContentDirectory();
    static bool IsJetId(int id);
    // 0 "common" .. 4 "winter"; -1 for any other word.
    static int RarityCode(std::string_view word);
    static const char* RarityWord(int code);
    static bool IsKnownNation(std::string_view code);

private:
    std::vector<PlaneSpec> _planes;
    std::string _error;
};

}  // namespace propwash
