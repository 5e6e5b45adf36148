#include "game/hangars/ContainerLoot.h"

#include <algorithm>

namespace propwash {
namespace {

bool Holds(const std::vector<std::int32_t>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

}  // namespace

int ContainerLoot::CheckRarity(int id) const {
    int rarity = kCommon;
    if (Holds(rarePlanes, id)) rarity = kRare;
    if (Holds(veryRarePlanes, id)) rarity = kVeryRare;
    if (Holds(legendaryPlanes, id)) rarity = kLegendary;
    if (Holds(winterPlanes, id)) rarity = kWinter;
    return rarity;
}

}  // namespace propwash
