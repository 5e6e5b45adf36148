#pragma once

namespace propwash {

// The flight's one control: the climb input is held while any touch is on the screen or the Space
// key is down (a mouse button counts as a touch).
class ClimbInput {
public:
    static bool IsHeld();
};

}  // namespace propwash
