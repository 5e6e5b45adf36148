#pragma once

#include <array>

#include "base/Color.h"

namespace propwash::art {

// The game's interface colours by name, for the scene builders and the components that recolour
// widgets. The painted pictures (planes, scenery, buttons, panels) keep their colours in their
// painters. Arrays by rarity follow the rarity codes: 0 common, 1 rare, 2 very rare, 3 legendary,
// 4 winter.
struct Palette {
    using Color = platform::Color;

    // Text on the dark panels and bars.
    static constexpr Color kText{0.93f, 0.95f, 1.0f, 1.0f};
    static constexpr Color kTitle{1.0f, 0.85f, 0.4f, 1.0f};
    static constexpr Color kMuted{0.7f, 0.76f, 0.86f, 1.0f};
    static constexpr Color kMoney{1.0f, 0.86f, 0.3f, 1.0f};
    // The selected plane's card name, and the legendary rarity.
    static constexpr Color kSelectedName{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};

    // The start screen and the menu.
    static constexpr Color kStartSky{0.05f, 0.08f, 0.16f, 1.0f};
    static constexpr Color kMenuSky{0.08f, 0.14f, 0.26f, 1.0f};
    static constexpr Color kMenuBackgroundTint{0.62f, 0.68f, 0.8f, 1.0f};
    static constexpr Color kBar{0.05f, 0.08f, 0.16f, 1.0f};  // opaque: list rows scrolled up pass under it
    static constexpr Color kListBack{0.05f, 0.08f, 0.16f, 0.72f};
    static constexpr Color kOffline{0.72f, 0.2f, 0.18f, 1.0f};
    static constexpr Color kSaveNotice{1.0f, 0.78f, 0.45f, 1.0f};  // what became of the save, on kListBack
    static constexpr Color kModalDim{0.0f, 0.0f, 0.0f, 0.62f};
    static constexpr Color kStatisticsBack{0.1f, 0.15f, 0.27f, 0.6f};
    static constexpr Color kExperienceFill{1.0f, 0.8f, 0.2f, 1.0f};
    static constexpr Color kNamePlate{0.34f, 0.47f, 0.7f, 1.0f};  // behind black and yellow name texts alike
    static constexpr Color kRow{0.1f, 0.15f, 0.27f, 0.9f};
    static constexpr Color kPictureBacking{0.2f, 0.28f, 0.44f, 1.0f};
    static constexpr Color kRarityBacking{0.5f, 0.52f, 0.58f, 1.0f};  // a collection card's rarity, before sorting
    static constexpr Color kTrackSelected{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color kTrackNotSelected{0.55f, 0.55f, 0.55f, 1.0f};
    static constexpr Color kRecordingOn{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr Color kRecordingOff{1.0f, 0.0f, 0.0f, 1.0f};
    // Tasks and trials: a done row's texts and bar, the selected and the other tab, the bar's fill.
    static constexpr Color kDone{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr Color kTabSelected{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr Color kTabNotSelected{0.0f, 0.0f, 0.0f, 1.0f};
    static constexpr Color kProgressFill{0.3f, 0.65f, 1.0f, 1.0f};
    static constexpr Color kProgressTrack{0.2f, 0.25f, 0.36f, 1.0f};

    // The flight.
    // The view reaches above the scenery's top edge: the sky there is the scenery's zenith colour.
    static constexpr Color kFlightSky{74.0f / 255.0f, 138.0f / 255.0f, 212.0f / 255.0f, 1.0f};
    static constexpr Color kHudText{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color kHudBacking{0.05f, 0.1f, 0.2f, 0.35f};
    static constexpr Color kRecord{1.0f, 0.9f, 0.55f, 1.0f};
    static constexpr Color kFlightDim{0.0f, 0.0f, 0.0f, 0.6f};  // a touch lighter than the menu's
    static constexpr Color kSmoke{1.0f, 1.0f, 1.0f, 0.8f};
    static constexpr Color kRainVeil{0.25f, 0.28f, 0.35f, 0.18f};
    static constexpr Color kDownpourVeil{0.18f, 0.2f, 0.26f, 0.32f};
    static constexpr Color kRainyTint{0.9f, 0.9f, 0.9f, 1.0f};  // the scenery under bad weather

    // By rarity: a plane's name (the hangars' chances), the rarity label and its backing on a
    // collection card, and the border of a plane card.
    static constexpr std::array<Color, 5> kRarityNames{
        Color{0.5f, 0.5f, 0.5f, 1.0f}, Color{0.0f, 1.0f, 0.0f, 1.0f}, Color{0.8f, 0.2f, 0.8f, 1.0f}, kSelectedName,
        Color::White()};
    // The selected plane's title over the menu's dark plate: the rarity colours, but a common plane
    // in light silver, since the rarity grey there reads as a disabled text.
    static constexpr Color kCommonTitle{0.84f, 0.88f, 0.94f, 1.0f};
    static constexpr std::array<Color, 5> kTitleByRarity{kCommonTitle, kRarityNames[1], kRarityNames[2],
                                                         kRarityNames[3], kRarityNames[4]};
    static constexpr std::array<Color, 5> kRarityLabels{
        Color{0.0f, 0.0f, 0.0f, 1.0f}, Color{0.0f, 1.0f, 0.0f, 1.0f}, Color{0.8f, 0.2f, 0.8f, 1.0f}, kSelectedName,
        Color{1.0f, 1.0f, 1.0f, 1.0f}};
    static constexpr std::array<Color, 5> kRarityBackings{
        Color{0.72f, 0.74f, 0.78f, 1.0f}, Color{0.12f, 0.2f, 0.14f, 1.0f}, Color{0.2f, 0.1f, 0.22f, 1.0f},
        Color{0.24f, 0.2f, 0.06f, 1.0f}, Color{0.2f, 0.28f, 0.42f, 1.0f}};
    static constexpr std::array<Color, 5> kRarityBorders{
        Color{0.5f, 0.5f, 0.5f, 1.0f}, Color{0.0f, 1.0f, 0.0f, 1.0f}, Color{0.8f, 0.2f, 0.8f, 1.0f}, kSelectedName,
        Color{0.85f, 0.95f, 1.0f, 1.0f}};
};

}  // namespace propwash::art
