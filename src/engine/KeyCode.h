#pragma once

namespace propwash::platform {

// The keys the game reads. Escape is the back key.
enum class KeyCode { Space, Escape, Return, Backspace, Tab, UpArrow, DownArrow, LeftArrow, RightArrow, Count };

}  // namespace propwash::platform
