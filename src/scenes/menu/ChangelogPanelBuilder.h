#pragma once

namespace propwash {

namespace platform {
class GameObject;
}

struct MenuSceneParts;

// Builds the changelog window («Что нового») with the pictures of the newest planes.
class ChangelogPanelBuilder {
public:
    static void Build(platform::GameObject& canvas, MenuSceneParts& parts);
};

}  // namespace propwash
