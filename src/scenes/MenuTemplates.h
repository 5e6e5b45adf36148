#pragma once

#include <array>

#include "platform/Prefab.h"
#include "platform/Vector.h"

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
    static constexpr std::array<float, 13> kPlaneRowColumns{0.0f,   0.07f, 0.25f,  0.325f, 0.4f,   0.475f, 0.55f,
                                                            0.625f, 0.7f,  0.775f, 0.85f,  0.925f, 1.0f};

    static constexpr platform::Vector2 kCollectionCard{276.0f, 250.0f};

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
    // A picture for a grid of pictures (the changelog's new planes).
    static platform::Prefab Picture();

    // Copies a catalogue plane's values into a Plane record.
    static void FillPlane(Plane& record, const PlaneSpec& plane);
};

}  // namespace propwash
