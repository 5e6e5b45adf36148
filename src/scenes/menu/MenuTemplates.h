#pragma once

#include <array>

#include "base/Vector.h"
#include "engine/Prefab.h"

namespace propwash {

class Plane;
struct HangarSpec;
struct PlaneSpec;

// The object templates the menu's screens fill. Each keeps the child order its screen relies on
// (image and label indices in hierarchy order); the comments name them.
class MenuTemplates {
public:
    // Column edges of the plane statistics rows and their header, as fractions of the row width:
    // picture, name, then the ten figures.
    static constexpr std::array<float, 13> kPlaneRowColumns{0.0f,   0.06f,  0.24f,  0.316f, 0.392f, 0.468f, 0.544f,
                                                            0.62f,  0.696f, 0.772f, 0.848f, 0.924f, 1.0f};

    static constexpr platform::Vector2 kCollectionCard{268.0f, 246.0f};
    // The name box of a collection card, clear of the card's border, and its font sizes: a long
    // name may take a slightly smaller font to keep to one line.
    static constexpr platform::Vector2 kCollectionName{232.0f, 56.0f};
    static constexpr float kCollectionNameSize = 22.0f;
    static constexpr float kCollectionNameSmallest = 20.0f;

    // The selected plane as the menu shows it large: its picture, and its Plane record.
    static platform::Prefab PlaneModel(const PlaneSpec& plane);
    // A card of the menu's plane list: a button that selects the plane (PlaneFrame).
    // Images: 0 card, 1 flag, 2 picture, 3 name plate. Labels: 0 name.
    static platform::Prefab PlaneCard();
    // A card of the collection. Images: 0 card, 1 flag, 2 picture, 3 rarity backing.
    // Labels: 0 name, 1 rarity.
    static platform::Prefab CollectionCard();
    // A row of the plane statistics. Images: 0 row, 1 picture backing, 2 picture. Labels 0..10.
    static platform::Prefab PlaneStatisticsRow();
    // A row of the hangar statistics for one hangar kind. Labels 0..5 the figures (rich text),
    // then the hangar's name; images: 0 row, 1 the hangar's picture.
    static platform::Prefab HangarStatisticsRow(const HangarSpec& hangar);
    // A row of the tasks and trials screens. Labels: 0 description, 1 progress, 2 reward; then the
    // progress bar (a slider) under the progress text. Image 0 the row.
    static platform::Prefab ProgressRow();
    // A picture for a grid of pictures (the changelog's new planes).
    static platform::Prefab Picture();

    // Copies a catalogue plane's values into a Plane record.
    static void FillPlane(Plane& record, const PlaneSpec& plane);
};

}  // namespace propwash
