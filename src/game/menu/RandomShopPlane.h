#pragma once

#include <vector>

#include "game/menu/ShopPlane.h"
#include "game/save/TypedKey.h"

namespace propwash {

// A daily offer card: its plane is drawn from a pool at every shop refresh and kept under its key.
// The card is drawn again whenever its plane changes.
class RandomShopPlane : public ShopPlane {
public:
    void SetPool(std::vector<int> idsOfPlanesToRandom, ProtectedInt key);

    void Start() override;
    void Update() override;
    void ReloadPlane();
    int GetPlaneId() const { return _id; }

private:
    void FollowStoredPlane();

    std::vector<int> _idsOfPlanesToRandom;
    ProtectedInt _key;
    int _drawnId = -1;  // the plane the card shows
};

}  // namespace propwash
