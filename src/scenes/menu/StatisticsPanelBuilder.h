#pragma once

namespace propwash {

namespace platform {
class GameObject;
}

struct MenuSceneParts;

// Builds the statistics window: the player, planes and hangars tabs under its header divider and a
// view for each (the player's figures in two columns, the plane rows, the hangar rows).
class StatisticsPanelBuilder {
public:
    static void Build(platform::GameObject& canvas, MenuSceneParts& parts);
};

}  // namespace propwash
