/*
 * Describes the rows and cards that the menu's lists and grids are filled with. Each template
 * pairs a name with a function that builds the children under an empty root, leaving most texts
 * and pictures blank for the code that uses the copy. Children are given fixed names such as
 * "Flag" or "Cell", so renaming one or changing the order of those that share a name affects
 * whoever looks them up. Functions that need a plane or hangar capture the spec by value, so they
 * do not depend on the caller's object staying alive.
 */
#include "scenes/menu/MenuTemplates.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "game/art/Palette.h"
#include "game/art/SpriteLibrary.h"
#include "game/content/HangarCatalogue.h"
#include "game/content/PlaneCatalogue.h"
#include "game/menu/Plane.h"
#include "game/menu/PlaneFrame.h"
#include "game/widgets/FittedLabel.h"
#include "scenes/WidgetKit.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"

namespace propwash {

using platform::Color;
using platform::GameObject;
using platform::Prefab;
using art::Palette;
using W = WidgetKit;
using Clicks = WidgetKit::Clicks;

namespace {

// A list row: the list places it down, its anchors across the whole width less a margin.
void AsListRow(GameObject& root, float height, float margin) {
    auto* rect = root.AddComponent<platform::RectTransform>();
    rect->anchorMin = {0.0f, 0.5f};
    rect->anchorMax = {1.0f, 0.5f};
    // The width is relative to the anchors: a margin of 8 makes the row 16 narrower than its
    // parent. The height is absolute.
    rect->sizeDelta = {-2.0f * margin, height};
}

// The label on the object takes a font size that fits its box (FittedLabel).
void FitToBox(GameObject& object, float baseSize, float smallestSize) {
    auto* fit = object.AddComponent<FittedLabel>();
    fit->baseSize = baseSize;
    fit->smallestSize = smallestSize;
}

}  // namespace

Prefab MenuTemplates::ProgressRow() {
    return Prefab("ProgressRow", [](GameObject& root) {
        AsListRow(root, 118.0f, 8.0f);
        W::AddImage(root, nullptr, Palette::kRow, Clicks::PassThrough);
        // The texts on the left, the reward on the right; from the top: the description, the
        // progress, its bar.
        constexpr float kTextsRight = 0.64f;
        // Both vertical anchors lie on the top edge, so the negative bottom margin reaches down
        // from it: the box runs from 6 to 54 below the top, 48 high. The two boxes below do the
        // same from the bottom edge, with a negative top margin: the progress text takes 24 to 60
        // and the bar 10 to 22, so in a row 118 high none of them overlap.
        GameObject& description =
            W::Spanning("Description", root, {0.0f, 1.0f}, {kTextsRight, 1.0f}, 24.0f, -54.0f, 0.0f, 6.0f);
        W::AddLabel(description, "", 32.0f, Palette::kText, platform::TextAlign::Left);
        // A long plane name takes a smaller font on a narrow screen rather than a second line.
        FitToBox(description, 32.0f, 20.0f);
        GameObject& progress =
            W::Spanning("Progress", root, {0.0f, 0.0f}, {kTextsRight, 0.0f}, 24.0f, 24.0f, 0.0f, -60.0f);
        W::AddLabel(progress, "", 26.0f, Palette::kMuted, platform::TextAlign::Left);
        GameObject& reward = W::Spanning("Reward", root, {kTextsRight, 0.0f}, {1.0f, 1.0f}, 16.0f, 6.0f, 24.0f, 6.0f);
        W::AddLabel(reward, "", 30.0f, Palette::kMoney, platform::TextAlign::Right);
        GameObject& bar = W::Spanning("ProgressBar", root, {0.0f, 0.0f}, {kTextsRight, 0.0f}, 24.0f, 10.0f, 0.0f, -22.0f);
        auto* slider = &W::AddSlider(bar);
        // The slider serves as a progress bar, so the player must not be able to drag it.
        slider->interactable = false;
        slider->trackColor = Palette::kProgressTrack;
        slider->fillColor = Palette::kProgressFill;
    });
}

// Copies the spec field by field, so a field added to both types needs a line here, or the record
// keeps its default.
void MenuTemplates::FillPlane(Plane& record, const PlaneSpec& plane) {
    record.id = plane.id;
    record.startSpeed = plane.startSpeed;
    record.maxSpeed = plane.maxSpeed;
    record.controllAbility = plane.controllAbility;
    record.weight = plane.weight;
    record.power = plane.power;
    record.rarity = plane.rarity;
    record.planeMultiplier = plane.planeMultiplier;
    record.nation = plane.nation;
    record.isReactive = plane.isReactive;
}

Prefab MenuTemplates::PlaneModel(const PlaneSpec& plane) {
    return Prefab("PlaneModel", [plane](GameObject& root) {
        // The model has no size of its own: it fills whatever object it is placed in, and the
        // picture keeps its proportions inside that.
        root.AddComponent<platform::RectTransform>()->Stretch();
        W::AddImage(root, art::SpriteLibrary::PlanePicture(plane), Color::White(),
                    Clicks::PassThrough).preserveAspect = true;
        FillPlane(*root.AddComponent<Plane>(), plane);
    });
}

Prefab MenuTemplates::PlaneCard() {
    return Prefab("PlaneFrame", [](GameObject& root) {
        AsListRow(root, 132.0f, 8.0f);
        // The root's image catches the clicks and the images above it let them through, so the
        // whole card acts as one button.
        W::AddImage(root, art::SpriteLibrary::PlaneFrame(0), Color::White(), Clicks::Catch);
        auto* card = root.AddComponent<PlaneFrame>();
        // The handler holds a Ref to the card's component, not a bare pointer, and does nothing
        // once that component is gone.
        root.AddComponent<platform::Button>()->SetHandler(
            "OnPlaneFrameButtonClick", [card = platform::Ref<PlaneFrame>(card)] {
                if (card) card->OnPlaneFrameButtonClick();
            });
        // Proportions of the card's width, so that a narrow list keeps whole words on the plate.
        W::AddImage(W::Widget("Flag", root, {1.0f, 1.0f}, {-14.0f, -8.0f}, {54.0f, 36.0f}), nullptr, Color::White(),
                    Clicks::PassThrough);
        W::AddImage(W::Spanning("Picture", root, {0.0f, 0.0f}, {0.36f, 1.0f}, 12.0f, 12.0f, 0.0f, 12.0f), nullptr,
                    Color::White(), Clicks::PassThrough)
            .preserveAspect = true;
        // The plate runs from 12 to 84 above the bottom, leaving the top 48 of the card's 132 for
        // the flag. On a card 424 wide it is 0.62 * 424 - 14, about 249 wide.
        GameObject& plate = W::Spanning("NamePlate", root, {0.38f, 0.0f}, {1.0f, 0.0f}, 0.0f, 12.0f, 14.0f, -84.0f);
        W::AddImage(plate, nullptr, Palette::kNamePlate, Clicks::PassThrough);
        W::AddLabel(W::Filling("Name", plate, 3.0f), "", 24.0f, Color::Black());
    });
}

Prefab MenuTemplates::CollectionCard() {
    return Prefab("CollectionCard", [](GameObject& root) {
        root.AddComponent<platform::RectTransform>()->Place({0.0f, 1.0f}, {0.0f, 0.0f}, kCollectionCard);
        // Top to bottom inside the card's border (about 14 px wide with its rounded corners): the
        // flag, the picture, the name on up to two lines, the rarity.
        W::AddImage(root, art::SpriteLibrary::PlaneFrame(0), Color::White(), Clicks::PassThrough);
        W::AddImage(W::Widget("Flag", root, {0.0f, 1.0f}, {22.0f, -22.0f}, {51.0f, 34.0f}), nullptr, Color::White(),
                    Clicks::PassThrough);
        W::AddImage(W::Widget("Picture", root, {0.5f, 1.0f}, {0.0f, -54.0f}, {228.0f, 76.0f}), nullptr,
                    Color::White(), Clicks::PassThrough).preserveAspect =
            true;
        GameObject& name = W::Widget("Name", root, {0.5f, 0.0f}, {0.0f, 60.0f}, kCollectionName);
        W::AddLabel(name, "", kCollectionNameSize, Palette::kText);
        // The fitting starts from the same size the label was given, so a short name looks as it
        // would without it.
        FitToBox(name, kCollectionNameSize, kCollectionNameSmallest);
        // The backing covers 18 to 56 above the bottom, which leaves 4 under the name's box at 60.
        // Moving or growing either one has to keep that gap.
        GameObject& backing = W::Widget("Backing", root, {0.5f, 0.0f}, {0.0f, 18.0f}, {214.0f, 38.0f});
        W::AddImage(backing, nullptr, Palette::kRarityBacking, Clicks::PassThrough);
        W::AddLabel(W::Filling("Rarity", backing, 2.0f), "", 23.0f, Color::Black());
    });
}

Prefab MenuTemplates::PlaneStatisticsRow() {
    return Prefab("PlaneRow", [](GameObject& root) {
        // The size is a starting value; the columns inside are fractions of the width, so they
        // keep their proportions if the row is resized.
        root.AddComponent<platform::RectTransform>()->Place({0.0f, 1.0f}, {0.0f, 0.0f}, {1600.0f, 104.0f});
        W::AddImage(root, nullptr, Palette::kRow, Clicks::PassThrough);
        // The entries are column borders as fractions of the row's width. The picture takes the
        // first column, from the left edge to border 1.
        const float pictureRight = kPlaneRowColumns[1];
        GameObject& backing = W::Spanning("PictureBack", root, {0.0f, 0.0f}, {pictureRight, 1.0f}, 6.0f, 6.0f, 6.0f, 6.0f);
        W::AddImage(backing, nullptr, Palette::kPictureBacking, Clicks::PassThrough);
        W::AddImage(W::Filling("Picture", backing, 2.0f), nullptr, Color::White(),
                    Clicks::PassThrough).preserveAspect = true;
        // Each cell lies between two neighbouring borders, so the last border starts no cell: with
        // five borders the loop makes cells 1, 2 and 3. Writing the test as column + 1 < size
        // keeps the read of the right border in range. The cells share one name, so their order is
        // what tells them apart; the first is in the title colour.
        for (std::size_t column = 1; column + 1 < kPlaneRowColumns.size(); ++column) {
            GameObject& cell = W::Spanning("Cell", root, {kPlaneRowColumns[column], 0.0f},
                                           {kPlaneRowColumns[column + 1], 1.0f}, 4.0f, 4.0f, 4.0f, 4.0f);
            W::AddLabel(cell, "", 22.0f, column == 1 ? Palette::kTitle : Palette::kText);
            // Names and figures with units ("54.3M м") keep to one line where a smaller font allows.
            FitToBox(cell, 22.0f, 20.0f);
        }
    });
}

Prefab MenuTemplates::HangarStatisticsRow(const HangarSpec& hangar) {
    return Prefab("HangarRow", [hangar](GameObject& root) {
        root.AddComponent<platform::RectTransform>()->Place({0.0f, 1.0f}, {0.0f, 0.0f}, {1600.0f, 220.0f});
        W::AddImage(root, nullptr, Palette::kRow, Clicks::PassThrough);
        // The six figures first: two columns of three.
        for (int i = 0; i < 6; ++i) {
            // The figures go down the left column, then down the right one. Figure 4, for example,
            // has i % 3 = 1, so it is in the right column with its top at 2/3 and its bottom at
            // 1/3 of the row's height.
            const float left = i < 3 ? 0.24f : 0.6f;
            const float right = i < 3 ? 0.6f : 0.98f;
            const float top = 1.0f - static_cast<float>(i % 3) / 3.0f;
            GameObject& figure = W::Spanning("Figure", root, {left, top - 1.0f / 3.0f}, {right, top}, 8.0f, 4.0f, 8.0f, 4.0f);
            auto& label = W::AddLabel(figure, "", 30.0f, Palette::kText, platform::TextAlign::Left);
            label.richText = true;
        }
        // Picture and name share the left 22% of the row, split at 22% of its height: 48 of the
        // 220 go to the name. Both come from the captured spec, so this template serves one
        // hangar, while the figures start empty.
        GameObject& picture = W::Spanning("Picture", root, {0.0f, 0.22f}, {0.22f, 1.0f}, 10.0f, 0.0f, 10.0f, 10.0f);
        W::AddImage(picture, art::SpriteLibrary::Hangar(hangar.id), Color::White(),
                    Clicks::PassThrough).preserveAspect = true;
        GameObject& name = W::Spanning("Name", root, {0.0f, 0.0f}, {0.22f, 0.22f}, 6.0f, 4.0f, 6.0f, 0.0f);
        W::AddLabel(name, hangar.name, 26.0f, Palette::kTitle);
    });
}

Prefab MenuTemplates::Picture() {
    return Prefab("Picture", [](GameObject& root) {
        // The box is 2:1 and the image keeps its proportions, so a square picture shows as 120 by
        // 120 inside it.
        root.AddComponent<platform::RectTransform>()->Place({0.0f, 1.0f}, {0.0f, 0.0f}, {240.0f, 120.0f});
        W::AddImage(root, nullptr, Color::White(), Clicks::PassThrough).preserveAspect = true;
        // Whoever sets the picture must also activate the object.
        root.SetActive(false);  // shown once it has its picture
    });
}

}  // namespace propwash
