#pragma once

#include "engine/Ref.h"
#include "game/hangars/ContainerLoot.h"
#include "game/menu/Menu.h"

namespace propwash {

namespace platform {
class GameObject;
}

struct GameContent;

// Fills the menu's shop panel: the hangars with their open and chances buttons, the fixed and daily
// plane offers, the countdown and the coupons, and the windows over it (the two purchase
// confirmations, the hangar confirmation, the chances and the results with the reveal). The windows
// are children of the shop panel, so closing the shop leaves none of them behind.
class ShopPanelBuilder {
public:
    struct Wiring {
        platform::Ref<Menu> menu;
        ContainerLoot* containerLoot = nullptr;
        Menu::Links* menuLinks = nullptr;
        ContainerLoot::Links* lootLinks = nullptr;
    };
    // `shop` is the panel, `window` its window (title and close button already there).
    static void Build(platform::GameObject& shop, platform::GameObject& window, const GameContent& content,
                      const Wiring& wiring);
};

}  // namespace propwash
