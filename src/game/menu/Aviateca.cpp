/*
 * Builds the plane collection as a grid of cards, one for each plane id that Menu counts.
 * ChangeSort picks the order, clears the grid and refills it by id or through rarity buckets, and
 * both ways end in CreateSortedPlaneFrame, which dresses a single card. Count, flags and ownership
 * come from Menu, names and rarity from ContainerLoot, pictures from PlaneStatistics. Filling only
 * adds cards, so the grid has to be cleared first.
 */
#include "game/menu/Aviateca.h"

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/hangars/ContainerLoot.h"
#include "game/menu/Menu.h"
#include "game/stats/PlaneStatistics.h"
#include "game/widgets/DeferredPicture.h"
#include "game/widgets/FittedLabel.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace propwash {

using platform::Color;

namespace {

// The rarity code from CheckRarity indexes the arrays sized here, so both classes must agree on
// the count.
static_assert(Aviateca::kRarityCount == ContainerLoot::kRarityCount);
constexpr int kRarityCount = ContainerLoot::kRarityCount;

}  // namespace

void Aviateca::Start() {
    TakeLinks();
    _planesObj.assign(static_cast<std::size_t>(PlaneCount()), nullptr);
    ChangeSort(0);
}

void Aviateca::TakeLinks() {
    _containerLoot = GetComponent<ContainerLoot>();
    _planeStatistics = GetComponent<PlaneStatistics>();
    _menu = GetComponent<Menu>();
}

int Aviateca::PlaneCount() const { return _menu ? _menu->PlanesNumber() : 0; }

void Aviateca::ChangeSort(int add) {
    // A grant can arrive before this component's first frame.
    if (!_menu) TakeLinks();
    // With two orders, 0 + 1 gives 1, and 1 + 1 gives 2, which wraps to 0. Adding 0 keeps the
    // order, which is how Refresh rebuilds.
    sortId = sortId + add < 2 ? sortId + add : 0;
    ClearAviateca();
    if (sortId == kByRarity) {
        if (_links.sortTypeText) _links.sortTypeText->text = kByRarityText;
        SortByRarity();
    } else if (sortId == kByDateAdded) {
        if (_links.sortTypeText) _links.sortTypeText->text = kByDateAddedText;
        UpdateAviateca();
    }
}

void Aviateca::ClearAviateca() {
    if (_links.parent) {
        // The rising index relies on Destroy leaving the child in its place for now; if it were
        // removed at once, every second card would be skipped.
        for (int i = 0; i < _links.parent->childCount(); ++i) Destroy(_links.parent->GetChild(i));
    }
    _planesObj.assign(static_cast<std::size_t>(PlaneCount()), nullptr);
}

void Aviateca::UpdateAviateca() {
    ClearAviateca();
    for (int i = 0; i < PlaneCount(); ++i) CreatePlaneFrame(i);
}

void Aviateca::SortByRarity() {
    std::array<std::vector<int>, kRarityCount> lists;
    for (int id = 0; id < PlaneCount(); ++id) {
        const int code = _containerLoot ? _containerLoot->CheckRarity(id) : ContainerLoot::kCommon;
        // Ids arrive in ascending order, so planes of one rarity stay in date-added order. Slots
        // run on across buckets: after two planes in the first, the second starts at slot 2.
        lists[static_cast<std::size_t>(code)].push_back(id);
    }
    int slot = 0;
    for (const std::vector<int>& list : lists) {
        for (int id : list) CreateSortedPlaneFrame(slot++, id);
    }
}

void Aviateca::CreateSortedPlaneFrame(int slot, int planeId) {
    if (!_links.parent || !_menu) return;
    platform::GameObject* frame = Instantiate(_links.planeFrame, _links.parent.get());
    if (slot >= 0 && slot < static_cast<int>(_planesObj.size())) _planesObj[static_cast<std::size_t>(slot)] = frame;

    const std::vector<platform::Image*> images = frame->GetComponentsInChildren<platform::Image>();
    // The callback holds copies of the reference and the id, because it can run long after this
    // function has returned.
    if (images.size() > 2) {
        // Painted when the card is first shown: most cards wait below the view.
        DeferredPicture::Assign(*images[2], [pictures = _planeStatistics, planeId] {
            return pictures ? pictures->PlaneImage(planeId) : nullptr;
        });
        images[1]->sprite = _menu->CheckNation(_menu->ReturnNation(planeId));
        images[1]->SetEnabled(images[1]->sprite != nullptr);  // no flag rather than a blank box
        if (_menu->CheckPlane(planeId) == 0) images[2]->color = Color::Black();
    }

    const int rarity = _containerLoot ? _containerLoot->CheckRarity(planeId) : ContainerLoot::kCommon;
    const auto code = static_cast<std::size_t>(rarity);
    if (!images.empty() && _links.rarityCards[code]) images[0]->sprite = _links.rarityCards[code];
    if (images.size() > 3 && _links.rarityBackings[code].a > 0.0f) images[3]->color = _links.rarityBackings[code];

    const std::vector<platform::Label*> labels = frame->GetComponentsInChildren<platform::Label>();
    if (labels.size() > 1 && _containerLoot) {
        if (planeId < static_cast<int>(_containerLoot->planesNames.size())) {
            labels[0]->text = _containerLoot->planesNames[static_cast<std::size_t>(planeId)];
            if (auto* fit = labels[0]->GetComponent<FittedLabel>()) fit->Refit();
        }
        labels[1]->text = _containerLoot->rarityOfFrame[code];
        labels[1]->color = art::Palette::kRarityLabels[code];
    }
}

}  // namespace propwash
