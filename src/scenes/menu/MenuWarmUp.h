#pragma once

namespace propwash {

class HangarCatalogue;
class PlaneCatalogue;

// Paints, side by side, the pictures the menu shows in its first frames (each takes 3 to 230 ms),
// so that building the scene finds them ready: the interface pictures, the planes the player owns
// and the selected one, the changelog's newest planes and the hangars with statistics rows; and
// synthesises the chosen music track when it will be heard. Pictures nobody sees yet (other
// planes' cards, hangars never opened) wait until they are shown. Later menus find it all cached.
class MenuWarmUp {
public:
    static void Run(const PlaneCatalogue& planes, const HangarCatalogue& hangars);
};

}  // namespace propwash
