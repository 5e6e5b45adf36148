/*
 * Builds the menu's plane cards and the selected plane's model from prefabs and reaches them by
 * plane id, which doubles as the index into _cards. SpawnCards has to run first, since hiding,
 * showing, naming and giving pictures all work on the list it fills. ShowModel and RemoveModel are
 * a pair: one colours the card's name and the other turns it black again.
 */
#include "game/menu/PlaneShowcase.h"

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/art/Palette.h"
#include "game/menu/PlaneFrame.h"
#include "game/widgets/DeferredPicture.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace propwash {

using platform::GameObject;
using platform::Object;

void PlaneShowcase::SpawnCards(int count, const CardFaces& faces) {
    if (static_cast<int>(_cards.size()) == count) {
        for (const auto& card : _cards) {
            if (card) Object::Destroy(card.get());
        }
    }
    _cards.assign(static_cast<std::size_t>(count), nullptr);
    for (int id = 0; id < count; ++id) {
        GameObject* card = Object::Instantiate(_links.planeFrame, _links.parent.get());
        _cards[static_cast<std::size_t>(id)] = card;
        if (auto* frame = card->GetComponent<PlaneFrame>()) frame->SetId(id);
        const std::vector<platform::Image*> images = card->GetComponentsInChildren<platform::Image>();
        // Image order in the prefab matters: index 1 is the flag and index 2 the picture that
        // GivePictures fills. A card with fewer than three images gets neither.
        if (images.size() > 2) {
            images[1]->sprite = faces.flag ? faces.flag(id) : nullptr;
            images[1]->SetEnabled(images[1]->sprite != nullptr);  // no flag rather than a blank box
        }
        platform::Label* name = CardName(id);
        if (name && id < static_cast<int>(faces.names.size())) name->text = faces.names[static_cast<std::size_t>(id)];
    }
}

void PlaneShowcase::HideCardsNotOwned(const std::function<bool(int)>& owned) {
    // Starts at 1, so plane 0 is not asked about and its card stays as it is.
    for (int id = 1; id < static_cast<int>(_cards.size()); ++id) {
        if (!owned(id) && _cards[static_cast<std::size_t>(id)]) _cards[static_cast<std::size_t>(id)]->SetActive(false);
    }
}

// The lambda copies both the callback and the id, because it may run after this call has returned.
void PlaneShowcase::GivePictures(const std::function<platform::SpritePtr(int)>& picture) {
    for (int id = 0; id < static_cast<int>(_cards.size()); ++id) {
        GameObject* card = _cards[static_cast<std::size_t>(id)].get();
        if (card == nullptr) continue;
        const std::vector<platform::Image*> images = card->GetComponentsInChildren<platform::Image>();
        if (images.size() <= 2) continue;
        // The hidden cards (planes not owned) get theirs if they are ever shown.
        DeferredPicture::Assign(*images[2], [picture, id] { return picture ? picture(id) : nullptr; });
    }
}

void PlaneShowcase::ShowCard(int id) {
    if (GameObject* card = Card(id)) card->SetActive(true);
}

GameObject* PlaneShowcase::Card(int id) const {
    if (id < 0 || id >= static_cast<int>(_cards.size())) return nullptr;
    return _cards[static_cast<std::size_t>(id)].get();
}

platform::Label* PlaneShowcase::CardName(int id) const {
    GameObject* card = Card(id);
    return card ? card->GetComponentInChildren<platform::Label>() : nullptr;
}

// A model whose destruction is pending can still be reached through _model; treating it as gone
// makes a second RemoveModel do nothing.
GameObject* PlaneShowcase::Model() const {
    GameObject* model = _model.get();
    return model != nullptr && !model->IsPendingDestroy() ? model : nullptr;
}

void PlaneShowcase::ShowModel(const platform::Prefab& model, int id) {
    if (!_links.spawnPoint) return;
    // Overwrites _model, so an earlier model has to be removed before this, while Model() can
    // still reach it.
    _model = Object::Instantiate(model, _links.spawnPoint->transform().position(), 0.0f, _links.spawnPoint.get());
    if (platform::Label* name = CardName(id)) name->color = art::Palette::kSelectedName;
}

void PlaneShowcase::RemoveModel(int id) {
    GameObject* model = Model();
    if (model == nullptr) return;
    // No id is remembered with the model, so the caller passes the one given to ShowModel;
    // otherwise another card's name turns black.
    if (platform::Label* name = CardName(id)) name->color = platform::Color::Black();
    Object::Destroy(model);
}

}  // namespace propwash
