#pragma once

namespace propwash {

namespace platform {
class GameObject;
}

struct MenuSceneParts;

// Builds the collection («Авиатека»): a wide window with the sort button and the scroll buttons in its
// header band and the grid of every plane's card under it.
class AviatecaPanelBuilder {
public:
    static void Build(platform::GameObject& canvas, MenuSceneParts& parts);
};

}  // namespace propwash
