#pragma once

#include "base/Color.h"
#include "engine/Component.h"

namespace propwash::platform {

// A drawn widget. raycastTarget widgets take clicks; a click that lands on one that is not a
// control (or inside one) is swallowed, so clicks never pass through a panel.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
};

}  // namespace propwash::platform
