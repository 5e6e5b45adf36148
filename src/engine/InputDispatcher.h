#pragma once

namespace propwash::platform {

class InputState;
class Scene;

// Whoever owns clickable things (the UI layer) takes a frame's clicks, presses, scrolls and typed
// text from here, in the frame's button phase. The engine knows no widget.
class InputDispatcher {
public:
    virtual ~InputDispatcher() = default;
    virtual void Dispatch(Scene& scene, InputState& input) = 0;
};

}  // namespace propwash::platform
