#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "game/hangars/LootDice.h"

namespace propwash {

// The four plane chances of one opening, rarest last: P, P/2, P/4, P/8, or the first-opening bonus.
using PlaneChanceTable = std::array<float, 4>;

// The four rarity lists a draw picks from, by rarity code (0 common .. 3 legendary). Winter planes
// come out of a hangar only through one of these.
struct LootLists {
    std::span<const std::int32_t> common;
    std::span<const std::int32_t> rare;
    std::span<const std::int32_t> veryRare;
    std::span<const std::int32_t> legendary;

    std::span<const std::int32_t> List(int rarityCode) const;
};

// One plane slot of an opening: the list the draw chose and the plane it gave.
struct DrawnPlane {
    int id = 0;
    int list = 0;  // rarity code of the list, 0..3
};

// What one hangar offers, as the opening needs it.
struct LootOffer {
    int price = 0;
    float planeChance = 0.0f;
    std::span<const float> chances;    // tier thresholds, descending
    std::span<const int> couponsRewards;  // coupon hangars: coupons by tier
    float fixedReward = 0.0f;          // money hangars: replaces the coin roll when not 0
    bool paysCoupons = false;
    int numberOfScrolls = 0;           // a positive count replaces the plane count roll

    // The two kinds of opening, as the two ScrollContainer overloads take them.
    static LootOffer Money(int price, float planeChance, std::span<const float> moneyChances, int numberOfScrolls,
                           float fixedReward);
    static LootOffer Coupons(int price, float planeChance, std::span<const float> couponsChances, int numberOfScrolls,
                             std::span<const int> couponsRewards);
};

// The result of rolling one opening, before anything is granted or stored.
struct LootRoll {
    int coins = 0;    // the coin result R (0 for a coupon hangar)
    int coupons = 0;  // the coupon result K (0 for a money hangar)
    // The reward row of the chances panel the result belongs to: the coin tier, the index of the
    // coupon reward paid, 0 for a fixed reward.
    int rewardRow = 0;
    bool usedBonus = false;
    std::vector<DrawnPlane> planes;  // in drop order; duplicates kept
};

// The pure rules of a hangar opening: the coin and coupon tiers, the plane count, the rarity draw and
// the compensation. ContainerLoot and the odds audit both roll through these and nothing else.
// A roll is a whole number from 1 to 10000.
class LootRolls {
public:
    static constexpr int kRollMax = 10000;
    static constexpr int kMaxPlanes = 3;
    static constexpr PlaneChanceTable kBonusTable{10000.0f, 3000.0f, 1000.0f, 5.0f};
    static constexpr std::array<int, 4> kCompensation{10000, 50000, 100000, 200000};

    static int Roll(LootDice& dice) { return dice.Range(1, kRollMax + 1); }

    // The first tier whose threshold is not above the roll; the last tier when none qualifies.
    static int Tier(int roll, std::span<const float> chances);
    // Coins of the tier the roll picks: uniform between b(250 + 50i) and b(300 + 50i), b = price / 2000 + 1.
    static int MoneyScroll(int roll, std::span<const float> chances, int price, LootDice& dice);
    // Coupons of the tier the roll picks: the reward before the tier's own index, and the first
    // reward for tier 0 (never a read outside the rewards); 0 when there are no rewards.
    static int CouponsScroll(int roll, std::span<const float> chances, std::span<const int> rewards);
    // The index of the reward CouponsScroll pays; 0 when there are no rewards.
    static int CouponsRewardIndex(int roll, std::span<const float> chances, std::size_t rewardCount);
    static PlaneChanceTable ChanceTable(float planeChance);
    // How many planes drop: each fresh roll below table entry 0 adds one, up to three. A positive
    // numberOfScrolls gives exactly that many.
    static int PlanesScroll(const PlaneChanceTable& table, int numberOfScrolls, LootDice& dice);
    // The list a draw of c selects: legendary when entry 3 > c (strict), else very rare when entry
    // 2 >= c, else rare when entry 1 >= c, else common when entry 0 >= c; -1 when none.
    static int ListFor(const PlaneChanceTable& table, float c);
    // One draw: c from 0 to round(entry 0) - 1, its list, and a uniform element of it (id 0 when the
    // list is empty).
    static DrawnPlane PlaneScroll(const PlaneChanceTable& table, const LootLists& lists, LootDice& dice);
    // Whether a draw on this table can ever give a plane: some list it can select holds a non-zero id.
    static bool CanDrawPlane(const PlaneChanceTable& table, const LootLists& lists);
    // A slot's plane: draws again until a plane comes out, as many times as that takes. A table whose
    // selectable lists hold no plane gives nothing (id 0) instead of drawing for ever.
    static DrawnPlane FillSlot(const PlaneChanceTable& table, const LootLists& lists, bool canDraw, LootDice& dice);
    // The compensation value of a plane by the lists that hold it (the later list wins), 0 for a plane
    // only in the winter list or in none; paid only when the plane is already owned.
    static int CompensationValue(int id, const LootLists& lists);

    // A whole opening's roll: the coin or coupon result, then the planes. `bonus` asks for the
    // first-opening table, which a money hangar without a fixed reward uses (usedBonus says so).
    static LootRoll RollOpening(const LootOffer& offer, bool bonus, const LootLists& lists, LootDice& dice);

    // Grants the planes of a roll in drop order and returns their compensation. Ownership is asked
    // before each grant, so a plane dropped twice is granted once and compensated once.
    // isOwned(id) -> bool; grant(const DrawnPlane&).
    template <class IsOwned, class Grant>
    static int SettlePlanes(const LootRoll& roll, const LootLists& lists, IsOwned&& isOwned, Grant&& grant) {
        int compensation = 0;
        for (const DrawnPlane& plane : roll.planes) {
            if (isOwned(plane.id)) compensation += CompensationValue(plane.id, lists);
            grant(plane);
        }
        return compensation;
    }
};

}  // namespace propwash
