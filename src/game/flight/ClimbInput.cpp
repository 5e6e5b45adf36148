/*
 * Merges touch and Space into one held state, polled afresh each call.
 */
#include "game/flight/ClimbInput.h"

#include "engine/Input.h"

namespace propwash {

bool ClimbInput::IsHeld() {
    return platform::Input::touchCount() > 0 || platform::Input::GetKey(platform::KeyCode::Space);
}

}  // namespace propwash
