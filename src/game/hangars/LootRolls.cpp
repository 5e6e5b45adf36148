/*
 * Turns an offer, the rarity lists and a source of random numbers into the outcome of one opening,
 * and stores nothing. RollOpening leads: it settles the coins or coupons, chooses the plane chance
 * table, gets a count from PlanesScroll and fills that many slots through FillSlot. FillSlot
 * repeats PlaneScroll until a plane appears, so CanDrawPlane must first confirm, on the same table
 * and lists, that this can end. Random numbers come from the LootDice passed in, so adding or
 * moving a draw changes what a given sequence yields.
 */
#include "game/hangars/LootRolls.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace propwash {
namespace {

bool Holds(std::span<const std::int32_t> list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

// Id 0 means no plane, so a list of nothing but zeros counts as empty.
bool HoldsAPlane(std::span<const std::int32_t> list) {
    return std::any_of(list.begin(), list.end(), [](std::int32_t id) { return id != 0; });
}

// The number of values the draw picks c from: entry 0 rounded to the nearest whole number, halves to even.
int DrawRange(const PlaneChanceTable& table) {
    const float rounded = std::nearbyint(table[0]);
    // Written as a negated test so that NaN also gives 0. The cap below, 10,000,000, keeps
    // infinite or huge chances away from the conversion to int, which would be undefined for them.
    if (!(rounded > 0.0f)) return 0;
    return rounded >= static_cast<float>(LootRolls::kRollMax * 1000) ? LootRolls::kRollMax * 1000
                                                                     : static_cast<int>(rounded);
}

}  // namespace

LootOffer LootOffer::Money(int price, float planeChance, std::span<const float> moneyChances, int numberOfScrolls,
                           float fixedReward) {
    LootOffer offer;
    offer.price = price;
    offer.planeChance = planeChance;
    // Only a view is kept: the caller's thresholds must outlive the offer.
    offer.chances = moneyChances;
    offer.fixedReward = fixedReward;
    offer.numberOfScrolls = numberOfScrolls;
    return offer;
}

LootOffer LootOffer::Coupons(int price, float planeChance, std::span<const float> couponsChances, int numberOfScrolls,
                             std::span<const int> couponsRewards) {
    LootOffer offer;
    offer.price = price;
    offer.planeChance = planeChance;
    offer.chances = couponsChances;
    offer.couponsRewards = couponsRewards;
    offer.paysCoupons = true;
    offer.numberOfScrolls = numberOfScrolls;
    return offer;
}

std::span<const std::int32_t> LootLists::List(int rarityCode) const {
    switch (rarityCode) {
        case 0: return common;
        case 1: return rare;
        case 2: return veryRare;
        case 3: return legendary;
        // The -1 from ListFor ends up here, and the empty list makes PlaneScroll return id 0.
        default: return {};
    }
}

int LootRolls::Tier(int roll, std::span<const float> chances) {
    for (std::size_t i = 0; i < chances.size(); ++i) {
        // With thresholds 6000, 3000 and 1, a roll of 4000 passes over 6000 and stops at 3000:
        // tier 1. The first match wins, so the order must be descending.
        if (chances[i] <= static_cast<float>(roll)) return static_cast<int>(i);
    }
    return chances.empty() ? 0 : static_cast<int>(chances.size()) - 1;
}

int LootRolls::MoneyScroll(int roll, std::span<const float> chances, int price, LootDice& dice) {
    const int tier = Tier(roll, chances);
    const float low = static_cast<float>(250 + 50 * tier);
    // Whole-number division: a price of 5000 gives 2 + 1 = 3. In tier 2 `low` is 350, so the draw
    // lies between 1050 and 1200, and its fraction is dropped.
    const float scale = static_cast<float>(price / 2000 + 1);
    return static_cast<int>(dice.Between(scale * low, scale * (low + 50.0f)));
}

int LootRolls::CouponsRewardIndex(int roll, std::span<const float> chances, std::size_t rewardCount) {
    if (rewardCount == 0) return 0;
    // Tiers 0 and 1 both pay reward 0. With three rewards tier 3 pays reward 2, and the clamp
    // keeps higher tiers there.
    return std::clamp(Tier(roll, chances) - 1, 0, static_cast<int>(rewardCount) - 1);
}

int LootRolls::CouponsScroll(int roll, std::span<const float> chances, std::span<const int> rewards) {
    if (rewards.empty()) return 0;
    return rewards[static_cast<std::size_t>(CouponsRewardIndex(roll, chances, rewards.size()))];
}

PlaneChanceTable LootRolls::ChanceTable(float planeChance) {
    PlaneChanceTable table{};
    table[0] = planeChance;
    for (std::size_t i = 1; i < table.size(); ++i) table[i] = table[i - 1] * 0.5f;
    return table;
}

int LootRolls::PlanesScroll(const PlaneChanceTable& table, int numberOfScrolls, LootDice& dice) {
    // A fixed count uses no random number and isn't limited by kMaxPlanes.
    if (numberOfScrolls > 0) return numberOfScrolls;
    int count = 0;
    int roll = Roll(dice);
    // With entry 0 at 2500, a roll of 2499 adds a plane and 2500 ends the count. Leaving at the
    // limit before rolling again means three planes use three rolls.
    while (table[0] > static_cast<float>(roll)) {
        ++count;
        if (count == kMaxPlanes) break;
        roll = Roll(dice);
    }
    return count;
}

int LootRolls::ListFor(const PlaneChanceTable& table, float c) {
    // Tested from the rarest down, because a low c meets the later tests too. The table 2000,
    // 1000, 500, 250 gives legendary for c up to 249, very rare for 250 to 500, rare for 501 to
    // 1000 and common above.
    if (table[3] > c) return 3;
    if (table[2] >= c) return 2;
    if (table[1] >= c) return 1;
    if (table[0] >= c) return 0;
    return -1;
}

DrawnPlane LootRolls::PlaneScroll(const PlaneChanceTable& table, const LootLists& lists, LootDice& dice) {
    const int range = DrawRange(table);
    const int c = range > 0 ? dice.Range(0, range) : 0;
    DrawnPlane drawn;
    drawn.list = ListFor(table, static_cast<float>(c));
    const std::span<const std::int32_t> list = lists.List(drawn.list);
    // An empty list leaves id 0 and uses no second random number.
    if (!list.empty()) drawn.id = list[static_cast<std::size_t>(dice.Range(0, static_cast<int>(list.size())))];
    return drawn;
}

bool LootRolls::CanDrawPlane(const PlaneChanceTable& table, const LootLists& lists) {
    // Which list c selects changes only where c crosses an entry, so the ends of the range and the
    // whole numbers on either side of each entry show every list the draw can reach.
    const int last = std::max(DrawRange(table) - 1, 0);
    std::array<int, 2 + 2 * std::tuple_size_v<PlaneChanceTable>> candidates{};
    std::size_t count = 0;
    candidates[count++] = 0;
    candidates[count++] = last;
    for (const float entry : table) {
        if (!std::isfinite(entry)) continue;
        // An entry of 500 yields 500 and 501, the last c that meets a >= test and the first that
        // fails it. The clamp keeps both within what PlaneScroll can draw.
        candidates[count++] = static_cast<int>(std::clamp(std::ceil(entry), 0.0f, static_cast<float>(last)));
        candidates[count++] = static_cast<int>(std::clamp(std::floor(entry) + 1.0f, 0.0f, static_cast<float>(last)));
    }
    return std::any_of(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(count), [&](int c) {
        return HoldsAPlane(lists.List(ListFor(table, static_cast<float>(c))));
    });
}

DrawnPlane LootRolls::FillSlot(const PlaneChanceTable& table, const LootLists& lists, bool canDraw, LootDice& dice) {
    if (!canDraw) return DrawnPlane{0, -1};
    // Ends only because canDraw promises a reachable list with a non-zero id; passing true without
    // that check could loop for ever.
    for (;;) {
        const DrawnPlane drawn = PlaneScroll(table, lists, dice);
        if (drawn.id != 0) return drawn;
    }
}

int LootRolls::CompensationValue(int id, const LootLists& lists) {
    int value = 0;
    for (int code = 0; code < static_cast<int>(kCompensation.size()); ++code) {
        // Replaces rather than adds: a plane in the common and very rare lists is worth 100000,
        // not 110000.
        if (Holds(lists.List(code), id)) value = kCompensation[static_cast<std::size_t>(code)];
    }
    return value;
}

LootRoll LootRolls::RollOpening(const LootOffer& offer, bool bonus, const LootLists& lists, LootDice& dice) {
    LootRoll result;
    PlaneChanceTable table = ChanceTable(offer.planeChance);
    if (offer.paysCoupons) {
        const int roll = Roll(dice);
        result.coupons = CouponsScroll(roll, offer.chances, offer.couponsRewards);
        result.rewardRow = CouponsRewardIndex(roll, offer.chances, offer.couponsRewards.size());
    } else if (offer.fixedReward != 0.0f) {
        result.coins = static_cast<int>(offer.fixedReward);
    } else {
        const int roll = Roll(dice);
        result.coins = MoneyScroll(roll, offer.chances, offer.price, dice);
        // Uses the same roll as the coins, so the row matches the tier that was paid.
        result.rewardRow = Tier(roll, offer.chances);
        if (bonus) {
            // Replaced before the count is rolled, so the bonus affects both the number and the
            // rarity of planes. Entry 0 of 10000 beats every roll but 10000 itself, so without a
            // fixed count three planes are nearly certain.
            table = kBonusTable;
            result.usedBonus = true;
        }
    }
    const int count = PlanesScroll(table, offer.numberOfScrolls, dice);
    // Checked once, since neither the table nor the lists change between slots.
    const bool canDraw = count > 0 && CanDrawPlane(table, lists);
    for (int slot = 0; slot < count; ++slot) {
        const DrawnPlane drawn = FillSlot(table, lists, canDraw, dice);
        if (drawn.id != 0) result.planes.push_back(drawn);
    }
    return result;
}

}  // namespace propwash
