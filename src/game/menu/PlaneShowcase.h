#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "render/Sprite.h"

namespace propwash {

namespace platform {
class GameObject;
class Label;
}  // namespace platform

// The menu's plane list and the model of the selected plane: a card a plane, by id, with its flag,
// name and picture, the cards of planes not owned hidden; one model at a time over the spawn point,
// its card's name coloured while it stands.
class PlaneShowcase {
public:
    struct Links {
        platform::Prefab planeFrame;                     // a card of the plane list
        platform::Ref<platform::GameObject> parent;      // the plane list
        platform::Ref<platform::GameObject> spawnPoint;  // where the selected plane's model stands
    };
    // What a card shows of plane id.
    struct CardFaces {
        std::function<platform::SpritePtr(int)> flag;  // null for no flag
        std::vector<std::string> names;                // by id; a card past its end keeps its text
    };

    PlaneShowcase() = default;
    explicit PlaneShowcase(Links links) : _links(std::move(links)) {}

    // Makes `count` cards anew (the old ones go when there were as many).
    void SpawnCards(int count, const CardFaces& faces);
    // Hides the card of every plane but the first that `owned` says is not owned.
    void HideCardsNotOwned(const std::function<bool(int)>& owned);
    // Each card's plane picture, painted for the cards shown and kept for the hidden ones.
    void GivePictures(const std::function<platform::SpritePtr(int)>& picture);
    void ShowCard(int id);
    platform::GameObject* Card(int id) const;
    // The name label of card id (its first label), or null.
    platform::Label* CardName(int id) const;

    // The model on show, or null (a model already asked to go counts as gone).
    platform::GameObject* Model() const;
    // Puts `model` over the spawn point for plane id; nothing without a spawn point.
    void ShowModel(const platform::Prefab& model, int id);
    // Removes the model of plane id, if one stands.
    void RemoveModel(int id);

private:
    Links _links;
    std::vector<platform::Ref<platform::GameObject>> _cards;
    platform::Ref<platform::GameObject> _model;
};

}  // namespace propwash
