#include "game/menu/RandomShopPlane.h"

#include "engine/Random.h"
#include "game/save/PlayerPrefsSafe.h"

namespace propwash {

void RandomShopPlane::SetPool(std::vector<int> idsOfPlanesToRandom, ProtectedInt key) {
    _idsOfPlanesToRandom = std::move(idsOfPlanesToRandom);
    _key = key;
}

void RandomShopPlane::Start() { FollowStoredPlane(); }

void RandomShopPlane::Update() { FollowStoredPlane(); }

// The card is drawn whenever its plane is not the one it shows: at start, and after a refresh drew
// another plane (whichever of the shop and the card starts first).
void RandomShopPlane::FollowStoredPlane() {
    _id = PlayerPrefsSafe::GetInt(_key);
    if (_id != _drawnId) {
        _drawnId = _id;
        DrawCard();
    }
    ShowStatus();
}

void RandomShopPlane::ReloadPlane() {
    if (_idsOfPlanesToRandom.empty()) return;
    const int index = platform::Random::Range(0, static_cast<int>(_idsOfPlanesToRandom.size()));
    _id = _idsOfPlanesToRandom[static_cast<std::size_t>(index)];
    PlayerPrefsSafe::SetInt(_key, _id);
    FollowStoredPlane();
}

}  // namespace propwash
