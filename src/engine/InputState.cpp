/*
 * Records key states and queued events between frames. Key edges and the back pulse last until
 * EndFrame, while queues are emptied only by the Take methods.
 */
#include "engine/InputState.h"

#include "engine/Component.h"

namespace propwash::platform {

void InputState::SetKeyHeld(KeyCode key, bool held) {
    int i = Index(key);
    // Repeating the current state records no edge, so key repeat does not trigger GetKeyDown
    // again.
    if (i < 0 || i >= kKeys || _held[i] == held) return;
    // Edges are kept apart from the held state: a press and release before one frame leave held
    // false but both down and up true.
    _held[i] = held;
    (held ? _down : _up)[i] = true;
}

void InputState::PressBack() { _backPulse = true; }

void InputState::QueuePress(Component& pressable) { _presses.emplace_back(&pressable); }

bool InputState::GetKey(KeyCode key) const {
    int i = Index(key);
    if (i < 0 || i >= kKeys) return false;
    return _held[i] || (key == KeyCode::Escape && _backPulse);
}

bool InputState::GetKeyDown(KeyCode key) const {
    int i = Index(key);
    if (i < 0 || i >= kKeys) return false;
    return _down[i] || (key == KeyCode::Escape && _backPulse);
}

bool InputState::GetKeyUp(KeyCode key) const {
    int i = Index(key);
    if (i < 0 || i >= kKeys) return false;
    return _up[i];
}

void InputState::SetFocusedInput(Component* input) { _focused = input; }

void InputState::SetDraggedControl(Component* control) { _dragged = control; }

// Swapping in an empty list means clicks queued while the caller handles these land in the next
// batch.
std::vector<InputState::Click> InputState::TakeClicks() { return std::exchange(_clicks, {}); }

std::vector<Ref<Component>> InputState::TakePresses() { return std::exchange(_presses, {}); }

std::vector<InputState::Scroll> InputState::TakeScrolls() { return std::exchange(_scrolls, {}); }

std::vector<InputState::Drag> InputState::TakeDrags() { return std::exchange(_drags, {}); }

std::string InputState::TakeTyped() { return std::exchange(_typed, {}); }

void InputState::EndFrame() {
    _down.fill(false);
    _up.fill(false);
    _backPulse = false;
    // Anything queued during the frame (by a handler) was meant for the next one: keep it.
}

}  // namespace propwash::platform
