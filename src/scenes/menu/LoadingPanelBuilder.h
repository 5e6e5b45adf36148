#pragma once

namespace propwash {

namespace platform {
class GameObject;
}

struct MenuSceneParts;

// Builds the full-screen loading panel with its advice line, hidden until the menu shows it.
class LoadingPanelBuilder {
public:
    static void Build(platform::GameObject& canvas, MenuSceneParts& parts);
};

}  // namespace propwash
