#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace propwash {

// What a hangar pays besides planes.
enum class HangarKind { Money, Coupons };

// One hangar of the shop (data/hangars.json); the values keep the names of the hangar components.
struct HangarSpec {
    int id = 0;
    std::string name;                 // Russian display name
    HangarKind kind = HangarKind::Money;
    int price = 0;                    // coins; 0 for a hangar opened by its timer or once (winter)
    float planeChance = 0.0f;         // a plane drops when a roll of 1..10000 is below this
    std::vector<float> moneyChances;  // tier thresholds, descending (coupon tiers for a coupon hangar)
    std::vector<int> couponsRewards;  // coupons per tier 1..n (coupon hangars only)
    int dayLimit = 0;                 // paid openings per day
    float rechargeTime = 0.0f;        // seconds between timer openings; above 0 marks a timer hangar
    bool isWinterContainer = false;   // the one-time New Year hangar
    float fixedReward = 0.0f;         // coins that replace the coin roll when not 0
};

// The hangar catalogue: reads data/hangars.json and refuses data the opening cannot work with
// (unsorted tiers, a coupon tier without a reward). Never throws; Error() says why a load failed.
class HangarCatalogue {
public:
    // The hangars that task rewards open for free must exist.
    static constexpr int kMinHangars = 4;

    // Loads `path`, or data/hangars.json of the content directory when `path` is empty.
    bool LoadFromFile(const std::string& path = {});
    bool LoadFromText(std::string_view jsonText);

    bool IsLoaded() const { return !_hangars.empty(); }
    const std::string& Error() const { return _error; }
    int Count() const { return static_cast<int>(_hangars.size()); }
    const std::vector<HangarSpec>& Hangars() const { return _hangars; }
    // Null for an id outside the catalogue.
    const HangarSpec* Find(int id) const;

private:
    std::vector<HangarSpec> _hangars;
    std::string _error;
};

}  // namespace propwash
