#include "game/menu/PlaneFrame.h"

#include "game/menu/Menu.h"

namespace propwash {

void PlaneFrame::Start() { _menu = FindObjectOfType<Menu>(); }

void PlaneFrame::OnPlaneFrameButtonClick() {
    // A card pressed in the frame it was made in has not started yet.
    if (!_menu) _menu = FindObjectOfType<Menu>();
    if (_menu) _menu->OnPlaneButtonClick(_id);
}

}  // namespace propwash
