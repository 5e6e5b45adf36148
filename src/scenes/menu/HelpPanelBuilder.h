#pragma once

namespace propwash {

namespace platform {
class GameObject;
}

struct MenuSceneParts;

// Builds the help window («Справка»), which says how the statistics are counted.
class HelpPanelBuilder {
public:
    static void Build(platform::GameObject& canvas, MenuSceneParts& parts);
};

}  // namespace propwash
