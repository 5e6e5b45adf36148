/*
 * Rolls many openings of one hangar and sums what they gave. Measure turns the hangar into an
 * offer, cuts the run into chunks and lets each worker add its chunks to a tally of its own;
 * MeasureChunk rolls, settles and counts the openings of one chunk. The tallies are merged only
 * after the workers have finished, and since sums, minima and maxima don't depend on order,
 * neither does the result.
 */
#include "game/hangars/OddsAudit.h"

#include <algorithm>
#include <limits>
#include <thread>

#include "base/WorkerPool.h"
#include "game/hangars/SeededDice.h"

namespace propwash {

// A negative reward row is counted as row 0. The three row vectors grow together, so a first hit
// in row 2 gives each of them three entries.
void OddsTally::Count(const LootRoll& roll, int compensationCoins) {
    const auto row = static_cast<std::size_t>(std::max(roll.rewardRow, 0));
    if (row >= rewardRows.size()) {
        rewardRows.resize(row + 1, 0);
        // The extremes start reversed, so the first amount paid becomes both the minimum and the
        // maximum.
        paidMin.resize(row + 1, std::numeric_limits<int>::max());
        paidMax.resize(row + 1, std::numeric_limits<int>::min());
    }
    const int paid = roll.coins != 0 ? roll.coins : roll.coupons;
    ++rewardRows[row];
    paidMin[row] = std::min(paidMin[row], paid);
    paidMax[row] = std::max(paidMax[row], paid);
    for (const DrawnPlane& plane : roll.planes) {
        // A plane with a list code outside 0 to 3 is left out of the rarity counts but still adds
        // to the planes total below.
        if (plane.list >= 0 && plane.list < static_cast<int>(planesByList.size())) {
            ++planesByList[static_cast<std::size_t>(plane.list)];
        }
    }
    ++openings;
    coins += roll.coins;
    coupons += roll.coupons;
    planes += static_cast<std::int64_t>(roll.planes.size());
    compensation += compensationCoins;
}

// Rows missing here are filled with a zero count and reversed extremes, which leave the other
// side's numbers unchanged, so adding to an empty tally copies it.
void OddsTally::Add(const OddsTally& other) {
    if (other.rewardRows.size() > rewardRows.size()) {
        rewardRows.resize(other.rewardRows.size(), 0);
        paidMin.resize(other.rewardRows.size(), std::numeric_limits<int>::max());
        paidMax.resize(other.rewardRows.size(), std::numeric_limits<int>::min());
    }
    for (std::size_t row = 0; row < other.rewardRows.size(); ++row) {
        rewardRows[row] += other.rewardRows[row];
        paidMin[row] = std::min(paidMin[row], other.paidMin[row]);
        paidMax[row] = std::max(paidMax[row], other.paidMax[row]);
    }
    for (std::size_t list = 0; list < planesByList.size(); ++list) planesByList[list] += other.planesByList[list];
    openings += other.openings;
    coins += other.coins;
    coupons += other.coupons;
    planes += other.planes;
    compensation += other.compensation;
}

double OddsTally::RowRate(std::size_t row) const {
    if (row >= rewardRows.size()) return 0.0;
    return PerOpening(rewardRows[row]);
}

double OddsTally::PerOpening(std::int64_t total) const {
    return openings > 0 ? static_cast<double>(total) / static_cast<double>(openings) : 0.0;
}

// Plane ids index the ownership table, so it has to reach the largest id in the lists as well as
// planeCount - 1: 10 planes and a listed id 14 give 15 entries. The minimum of one entry keeps
// index 0 valid.
OddsAudit::OddsAudit(LootLists lists, int planeCount) : _lists(lists) {
    int largest = std::max(planeCount - 1, 0);
    for (int code = 0; code < 4; ++code) {
        for (const std::int32_t id : _lists.List(code)) largest = std::max(largest, static_cast<int>(id));
    }
    _ownershipSize = static_cast<std::size_t>(largest) + 1;
}

LootOffer OddsAudit::OfferOf(const HangarSpec& hangar) {
    if (hangar.kind == HangarKind::Coupons) {
        return LootOffer::Coupons(hangar.price, hangar.planeChance, hangar.moneyChances, 0, hangar.couponsRewards);
    }
    return LootOffer::Money(hangar.price, hangar.planeChance, hangar.moneyChances, 0, hangar.fixedReward);
}

// The hangar id is shifted by one to leave bit 0 for the first-opening flag: hangar 3 contributes
// 6, or 7 with the bonus due.
std::uint32_t OddsAudit::ChunkSeed(std::uint32_t seed, int hangarId, bool firstOpening, std::int64_t chunk) {
    // splitmix64 over the four values: neighbouring chunks get unrelated generator states.
    std::uint64_t z = (static_cast<std::uint64_t>(seed) << 32) ^ (static_cast<std::uint64_t>(chunk) * 0x9E3779B97F4A7C15ull) ^
                      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(hangarId)) << 1) ^ (firstOpening ? 1u : 0u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z ^ (z >> 32));
}

OddsTally OddsAudit::MeasureChunk(const LootOffer& offer, std::int64_t openings, std::uint32_t seed,
                                  const Run& run) const {
    SeededDice dice(seed);
    std::vector<char> owned(_ownershipSize, run.collector ? 1 : 0);
    owned[0] = 1;
    std::vector<int> granted;
    OddsTally tally;
    for (std::int64_t opening = 0; opening < openings; ++opening) {
        const LootRoll roll = LootRolls::RollOpening(offer, run.firstOpening, _lists, dice);
        const int compensation = LootRolls::SettlePlanes(
            roll, _lists, [&owned](int id) { return owned[static_cast<std::size_t>(id)] != 0; },
            [&](const DrawnPlane& plane) {
                char& mark = owned[static_cast<std::size_t>(plane.id)];
                // Only planes that were not owned before are noted, so the reset after the opening
                // can't take away plane 0 or a collector's planes.
                if (mark == 0) granted.push_back(plane.id);
                mark = 1;
            });
        tally.Count(roll, compensation);
        // The next opening is a fresh player again.
        for (const int id : granted) owned[static_cast<std::size_t>(id)] = 0;
        granted.clear();
    }
    return tally;
}

OddsTally OddsAudit::Measure(const HangarSpec& hangar, const Run& run) const {
    const LootOffer offer = OfferOf(hangar);
    // Rounds up, so the last chunk may be short: 1000000 openings make 62 chunks, 61 full ones of
    // 16384 and one of 576. Zero or negative openings make none.
    const std::int64_t chunks = (std::max<std::int64_t>(run.openings, 0) + kChunkOpenings - 1) / kChunkOpenings;
    auto measureChunk = [&](std::int64_t chunk) {
        const std::int64_t count = std::min(kChunkOpenings, run.openings - chunk * kChunkOpenings);
        return MeasureChunk(offer, count, ChunkSeed(run.seed, hangar.id, run.firstOpening, chunk), run);
    };

    const int threads = platform::WorkerPool::ThreadsAvailable()
                            ? static_cast<int>(std::clamp<std::int64_t>(run.threads, 1, std::max<std::int64_t>(chunks, 1)))
                            : 1;
    std::vector<OddsTally> tallies(static_cast<std::size_t>(threads));
    auto work = [&](int worker) {
        // Workers stride through the chunks: with 3 threads, worker 1 takes chunks 1, 4, 7 and so
        // on. Each writes only its own tally, so no lock is needed.
        for (std::int64_t chunk = worker; chunk < chunks; chunk += threads) {
            tallies[static_cast<std::size_t>(worker)].Add(measureChunk(chunk));
        }
    };
    if (threads == 1) {
        work(0);
    } else {
        std::vector<std::thread> workers;
        for (int worker = 0; worker < threads; ++worker) workers.emplace_back(work, worker);
        // The workers use this function's locals by reference, so all must be joined before the
        // tallies are read or the function returns.
        for (std::thread& worker : workers) worker.join();
    }
    OddsTally total;
    for (const OddsTally& tally : tallies) total.Add(tally);
    return total;
}

}  // namespace propwash
