/*
 * Climb is held while at least one touch or Space is down.
 */
#include "flight/ClimbInput.h"

#include "platform/Input.h"

namespace propwash {

bool ClimbInput::IsHeld() {
    return platform::Input::touchCount() > 0 || platform::Input::GetKey(platform::KeyCode::Space);
}

}  // namespace propwash
