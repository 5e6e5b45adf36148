/*
 * Fills the confirmation panel for one hangar and passes the player's choice on to it.
 * CreateBuyingWindow comes first: it stores the price and id that GetContainer later uses to find
 * the hangar and start the opening. Close hides the panel and sets both back to 0.
 */
#include "game/hangars/AcceptCaseBuying.h"

#include "engine/GameObject.h"
#include "game/hangars/Container.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "ui/Label.h"

namespace propwash {

void AcceptCaseBuying::CreateBuyingWindow(int price, int id) {
    if (_links.panel) _links.panel->SetActive(true);
    _containerNames.clear();
    for (const auto& hangar : _links.containerObjects) {
        const platform::Label* name = hangar ? hangar->GetComponentInChildren<platform::Label>() : nullptr;
        // A hangar without an object or label still gets an empty name, which keeps the positions
        // in this list equal to the hangar ids.
        _containerNames.push_back(name ? name->text : std::string());
    }
    if (_links.panel) {
        const std::vector<platform::Label*> labels = _links.panel->GetComponentsInChildren<platform::Label>();
        _freeContainersText = labels.size() > 1 ? labels[1] : nullptr;
    }
    _price = price;
    _id = id;
    if (_links.priceText) _links.priceText->text = FormatNumsHelper::FormatNum(static_cast<float>(price));
    // An id outside the list leaves the name blank in the question.
    const std::string name = id >= 0 && id < static_cast<int>(_containerNames.size())
                                 ? _containerNames[static_cast<std::size_t>(id)]
                                 : std::string();
    std::string body = std::string(kQuestion) + name + std::string(kQuestionEnd);
    const int free = PlayerPrefsSafe::GetInt(keys::RecievedReward[id]);
    if (free <= 0) {
        body += kNoFreeOpenings;
    } else {
        body += std::string(kFreeOpenings) + std::to_string(free) + std::string(kTimes);
    }
    if (_links.bodyText) _links.bodyText->text = body;
    if (_freeContainersText) {
        _freeContainersText->text = std::to_string(free) + std::string(kFreeSuffix);
        _freeContainersText->color = free <= 0 ? platform::Color{1.0f, 0.0f, 0.0f, 1.0f} : platform::Color::White();
    }
}

// Gives null for an id outside the list, an empty reference or an object without a Container;
// GetContainer then leaves the panel open.
Container* AcceptCaseBuying::ContainerAt(int id) const {
    if (id < 0 || id >= static_cast<int>(_links.containerObjects.size())) return nullptr;
    platform::GameObject* object = _links.containerObjects[static_cast<std::size_t>(id)].get();
    return object ? object->GetComponent<Container>() : nullptr;
}

void AcceptCaseBuying::GetContainer(bool isRecieved) {
    Container* hangar = ContainerAt(_id);
    if (hangar == nullptr) return;
    // No paid openings left today: the panel stays open for the free button.
    if (hangar->GetDayLimit() <= 0 && !isRecieved) return;
    // Must come before Close, which zeroes the price. StartContainer makes its own checks and may
    // refuse, but the panel closes either way.
    hangar->StartContainer(isRecieved, _price);
    Close();
}

void AcceptCaseBuying::OnEscapeButtonClicked() { Close(); }

void AcceptCaseBuying::Close() {
    _price = 0;
    _id = 0;
    if (_links.panel) _links.panel->SetActive(false);
}

}  // namespace propwash
