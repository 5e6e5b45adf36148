#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace propwash {

// The hangar component of the menu scene. It holds the two tables the whole menu reads: the plane
// display names and the rarity lists with CheckRarity. Opening a hangar is added to it later; until
// then it changes no saved state.
class ContainerLoot : public platform::Component {
public:
    static constexpr int kRarityCount = 5;

    // Rarity codes as CheckRarity returns them.
    static constexpr int kCommon = 0;
    static constexpr int kRare = 1;
    static constexpr int kVeryRare = 2;
    static constexpr int kLegendary = 3;
    static constexpr int kWinter = 4;

    // Scene data: the display name of every plane by plane id ...
    std::vector<std::string> planesNames;
    // ... the rarity label shown on a plane frame, by rarity code 0..4 ...
    std::array<std::string, kRarityCount> rarityOfFrame;
    // ... and the hangars' rarity lists of plane ids. A plane may stand in several lists.
    std::vector<std::int32_t> commonPlanes;
    std::vector<std::int32_t> rarePlanes;
    std::vector<std::int32_t> veryRarePlanes;
    std::vector<std::int32_t> legendaryPlanes;
    std::vector<std::int32_t> winterPlanes;

    // The rarity code of a plane: 0, then 1 if it is a rare plane, 2 if very rare, 3 if legendary,
    // 4 if winter; the later list wins. The common list is not consulted, so a plane in no list is
    // common.
    int CheckRarity(int id) const;
};

}  // namespace propwash
