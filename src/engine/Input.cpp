/*
 * Forwards static input calls to the InputState of the current Engine and holds no state of its
 * own. Readers fall back to 0 or false without an Engine, and feeding calls do nothing.
 */
#include "engine/Input.h"

#include "engine/Engine.h"

namespace propwash::platform {
namespace {

// Looked up afresh on each call, so no pointer to an earlier Engine's input is kept.
InputState* State() { return Engine::HasCurrent() ? &Engine::Current().input() : nullptr; }

}  // namespace

int Input::touchCount() { return State() ? State()->touchCount() : 0; }

bool Input::GetKey(KeyCode key) { return State() && State()->GetKey(key); }

bool Input::GetKeyDown(KeyCode key) { return State() && State()->GetKeyDown(key); }

bool Input::GetKeyUp(KeyCode key) { return State() && State()->GetKeyUp(key); }

void Input::SetKeyHeld(KeyCode key, bool held) {
    if (State()) State()->SetKeyHeld(key, held);
}

void Input::SetTouching(bool touching) {
    if (State()) State()->SetTouching(touching);
}

void Input::PressBack() {
    if (State()) State()->PressBack();
}

void Input::QueueClick(Vector2 referencePoint) {
    if (State()) State()->QueueClick(referencePoint);
}

void Input::QueuePress(Component& button) {
    if (State()) State()->QueuePress(button);
}

void Input::QueueText(const std::string& utf8) {
    if (State()) State()->QueueText(utf8);
}

void Input::QueueScroll(Vector2 referencePoint, float amount) {
    if (State()) State()->QueueScroll(referencePoint, amount);
}

}  // namespace propwash::platform
