#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/content/HangarCatalogue.h"
#include "game/hangars/LootRolls.h"

namespace propwash {

// What a run of openings of one hangar gave, summed.
struct OddsTally {
    std::int64_t openings = 0;
    // Openings by reward row of the chances panel (LootRoll::rewardRow), with the smallest and largest
    // amount (coins, or coupons for a coupon hangar) each row paid; min > max for a row never hit.
    std::vector<std::int64_t> rewardRows;
    std::vector<int> paidMin;
    std::vector<int> paidMax;
    // Planes by the rarity list the draw chose, 0 common .. 3 legendary.
    std::array<std::int64_t, 4> planesByList{};
    std::int64_t coins = 0;
    std::int64_t coupons = 0;
    std::int64_t planes = 0;
    std::int64_t compensation = 0;

    void Count(const LootRoll& roll, int compensationCoins);
    void Add(const OddsTally& other);
    // Share of the openings that fell in a row; 0 for a row never hit or an empty run.
    double RowRate(std::size_t row) const;
    double PerOpening(std::int64_t total) const;
};

// The odds audit: rolls many openings of a hangar through the very functions a menu opening uses
// (LootRolls::RollOpening and SettlePlanes), with ownership as an in-memory set and nothing stored,
// shown or sent. Each opening starts from a fresh player who owns plane 0 and has used the
// first-opening bonus, or, for a collector, owns every plane.
class OddsAudit {
public:
    // Openings rolled from one seed. The runs split into these chunks, each with dice seeded from
    // the run's seed, the hangar and the chunk's index, so a seed gives the same tally on any number
    // of threads.
    static constexpr std::int64_t kChunkOpenings = 1 << 14;

    struct Run {
        std::int64_t openings = 0;
        std::uint32_t seed = 1;
        bool firstOpening = false;  // the first-opening bonus is still due
        bool collector = false;     // every plane already owned
        int threads = 1;
    };

    // The lists are the hangars' rarity lists; planeCount the number of planes in the catalogue.
    OddsAudit(LootLists lists, int planeCount);

    OddsTally Measure(const HangarSpec& hangar, const Run& run) const;

    // The opening a hangar's own buttons request.
    static LootOffer OfferOf(const HangarSpec& hangar);

private:
    OddsTally MeasureChunk(const LootOffer& offer, std::int64_t openings, std::uint32_t seed, const Run& run) const;
    static std::uint32_t ChunkSeed(std::uint32_t seed, int hangarId, bool firstOpening, std::int64_t chunk);

    LootLists _lists;
    std::size_t _ownershipSize = 0;
};

}  // namespace propwash
