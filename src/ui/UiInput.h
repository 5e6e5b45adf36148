#pragma once

#include "engine/InputDispatcher.h"

namespace propwash::platform {

class Engine;

// The UI's side of a frame's input: queued presses go to their buttons, clicks to the topmost
// target under them (on a scrolled list: to the list, which presses the button under a tap when the
// pointer is let go), moves of a held pointer to the slider it pressed or the list it drags, wheel
// turns to the list under the pointer, typed text to the focused field.
// Canvases and buttons install it on their engine when they wake, so a scene without UI needs none.
class UiInput : public InputDispatcher {
public:
    static void InstallOn(Engine& engine);
    void Dispatch(Scene& scene, InputState& input) override;
};

}  // namespace propwash::platform
