#pragma once

namespace propwash {

namespace platform {
class GameObject;
}

struct MenuSceneParts;

// Builds the menu's shop panel: a wide window with the hangars with their open and chances buttons,
// the fixed and daily plane offers, the countdown and the coupons, and the windows over it (the two
// purchase confirmations, the hangar confirmation, the chances and the results with the reveal).
// The windows are children of the shop panel, so closing the shop leaves none of them behind.
class ShopPanelBuilder {
public:
    static void Build(platform::GameObject& canvas, MenuSceneParts& parts);
};

}  // namespace propwash
