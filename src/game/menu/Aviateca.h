#pragma once

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Color.h"
#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "render/Sprite.h"

namespace propwash {

namespace platform {
class GameObject;
class Label;
}  // namespace platform

class ContainerLoot;
class Menu;
class PlaneStatistics;

// The plane collection of the menu: every plane of the game as a card with its picture, flag, name
// and rarity, owned or as a black silhouette, ordered by date added (plane id) or by rarity.
// Card layout relied upon: image 1 the flag, image 2 the picture; label 0 the name, label 1 the rarity.
// Optional scene data dresses a card by its rarity: image 0 the card picture, image 3 the backing of
// the rarity label (a colour on which that rarity's label colour reads well); a FittedLabel on the
// name label, refitted as soon as the name is set.
class Aviateca : public platform::Component {
public:
    static constexpr int kRarityCount = 5;
    static constexpr int kByDateAdded = 0;
    static constexpr int kByRarity = 1;
    static constexpr std::string_view kByDateAddedText = "Сорт. по дате добавления";
    static constexpr std::string_view kByRarityText = "Сорт. по редкости";

    int sortId = kByDateAdded;

    void Start() override;

    // The sort button: steps the order by `add` (wrapping after the last) and fills the collection.
    void ChangeSort(int add);
    // Clears and fills the collection in date-added order.
    void UpdateAviateca();
    // Rebuilds in the current order after a plane was granted or bought.
    void Refresh() { ChangeSort(0); }

    // The cards of the current fill by slot (display position); null where none was made.
    const std::vector<platform::Ref<platform::GameObject>>& Cards() const { return _planesObj; }

    struct Links {
        platform::Ref<platform::Label> sortTypeText;
        std::array<platform::SpritePtr, kRarityCount> rarityCards;
        std::array<platform::Color, kRarityCount> rarityBackings{};  // alpha 0: leave the template's
        platform::Prefab planeFrame;                                 // the card
        platform::Ref<platform::GameObject> parent;                  // the cards' grid
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    void TakeLinks();
    void ClearAviateca();
    void SortByRarity();
    void CreatePlaneFrame(int i) { CreateSortedPlaneFrame(i, i); }
    void CreateSortedPlaneFrame(int slot, int planeId);
    int PlaneCount() const;

    Links _links;
    platform::Ref<ContainerLoot> _containerLoot;
    platform::Ref<PlaneStatistics> _planeStatistics;
    platform::Ref<Menu> _menu;
    std::vector<platform::Ref<platform::GameObject>> _planesObj;
};

}  // namespace propwash
