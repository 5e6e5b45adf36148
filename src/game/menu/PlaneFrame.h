#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

class Menu;

// The button component of one card in the menu's plane list: a press selects the card's plane.
class PlaneFrame : public platform::Component {
public:
    void Start() override;

    void SetId(int id) { _id = id; }
    int Id() const { return _id; }
    void OnPlaneFrameButtonClick();

private:
    platform::Ref<Menu> _menu;
    int _id = 0;
};

}  // namespace propwash
