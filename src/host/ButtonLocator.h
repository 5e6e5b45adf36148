#pragma once

#include <optional>
#include <string_view>

#include "base/Vector.h"

namespace propwash::platform {

class Scene;

// Where a player would tap to press a button: the centre, in output pixels, of the N-th (from 0)
// visible, unblocked button bound to a handler, in hierarchy order (the buttons the headless
// driver's `click HANDLER N` counts). Lets a browser test press buttons with real touches.
class ButtonLocator {
public:
    static std::optional<Vector2> OutputCentre(const Scene& scene, std::string_view handler, int index,
                                               int outputWidth, int outputHeight);
};

}  // namespace propwash::platform
