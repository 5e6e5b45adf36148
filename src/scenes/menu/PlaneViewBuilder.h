#pragma once

namespace propwash {

namespace platform {
class GameObject;
}

struct MenuSceneParts;

// Builds the selected plane's view on the main screen: its name plate, the level button, the spot
// where its model stands, and its properties in two columns (one under the other on a narrow screen).
class PlaneViewBuilder {
public:
    static void Build(platform::GameObject& canvas, MenuSceneParts& parts);
};

}  // namespace propwash
