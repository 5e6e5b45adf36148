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
    // The compact shape of a short screen (a landscape phone), sized for 360 points: thumb-sized
    // buttons in two columns, a taller bar, a taller list header.
    static constexpr float kCompactTopBarHeight = 150.0f;
    static constexpr float kCompactButtonWidth = 300.0f;
    static constexpr float kCompactButtonHeight = 132.0f;
    static constexpr float kCompactGap = 24.0f;
    static constexpr float kCompactButtonsWidth = 2.0f * kCompactButtonWidth + kCompactGap;
    static constexpr float kCompactListHeader = 150.0f;

    static void Build(platform::GameObject& canvas, MenuSceneParts& parts);
};

}  // namespace propwash
