#pragma once

namespace propwash {

namespace platform {
class GameObject;
}

struct MenuSceneParts;

// Builds the column of the player's planes on the main screen: the scrolling list of plane cards
// under its header with the scroll buttons.
class PlaneListBuilder {
public:
    static void Build(platform::GameObject& canvas, MenuSceneParts& parts);
};

}  // namespace propwash
