#pragma once

#include <string>

#include "base/Vector.h"
#include "engine/KeyCode.h"

namespace propwash::platform {

class Component;

// The player's input through the current Engine. Reading: touchCount, GetKey... Feeding (window,
// headless driver, tests; before the frame that should see it): SetKeyHeld, SetTouching,
// PressBack, QueueClick... Without an Engine reads are neutral and feeding is ignored.
class Input {
public:
    static int touchCount();
    static bool GetKey(KeyCode key);      // held this frame
    static bool GetKeyDown(KeyCode key);  // went down this frame
    static bool GetKeyUp(KeyCode key);    // went up this frame

    static void SetKeyHeld(KeyCode key, bool held);
    static void SetTouching(bool touching);
    // The back key (a phone's back event): Escape reads held for exactly one frame.
    static void PressBack();
    // A click at a point in reference pixels (top-left origin, y down; Canvas::ScreenToReference
    // converts window pixels). It goes to the topmost visible raycast target under it: a button
    // takes it, any other target swallows it.
    static void QueueClick(Vector2 referencePoint);
    // A programmatic click on that button, run in the next frame's button phase; refused (with a
    // log line) if the button cannot be pressed then (see Button::Press).
    static void QueuePress(Component& button);
    // Text typed on the keyboard, for the focused TextInput (Backspace erases).
    static void QueueText(const std::string& utf8);
    // A mouse wheel over a ScrollList.
    static void QueueScroll(Vector2 referencePoint, float amount);
};

}  // namespace propwash::platform
