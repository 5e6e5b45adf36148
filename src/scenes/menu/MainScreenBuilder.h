#pragma once

namespace propwash {

namespace platform {
class GameObject;
}

struct MenuSceneParts;

// Builds the menu's main screen on the canvas: the background, the plane list and the selected plane
// (PlaneListBuilder, PlaneViewBuilder), the button column with Play, the top bar with the coins, the
// offline marker and the account button, and the store's notice under every panel.
class MainScreenBuilder {
public:
    // Top bar and column widths, reference pixels.
    static constexpr float kTopBarHeight = 112.0f;
    static constexpr float kListWidth = 570.0f;
    static constexpr float kButtonsWidth = 380.0f;
    static constexpr float kMargin = 18.0f;
    // The same on a narrow canvas (4:3 keeps 1440 of the 1920 reference pixels).
    static constexpr float kNarrowListWidth = 440.0f;
    static constexpr float kNarrowButtonsWidth = 320.0f;

    static void Build(platform::GameObject& canvas, MenuSceneParts& parts);
};

}  // namespace propwash
