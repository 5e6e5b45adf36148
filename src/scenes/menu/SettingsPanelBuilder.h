#pragma once

namespace propwash {

namespace platform {
class GameObject;
}

struct MenuSceneParts;

// Builds the settings window: the frame rate, the statistics recording, the music and sound volumes,
// the menu music, the changelog and the news channel.
class SettingsPanelBuilder {
public:
    static void Build(platform::GameObject& canvas, MenuSceneParts& parts);
};

}  // namespace propwash
