#pragma once

#include "base/Vector.h"

namespace propwash::platform {

class Button;
class Component;
class GameObject;
class Scene;
class Slider;

// Finds what a click at a point hits: the topmost (last drawn) visible raycast target. Targets are
// enabled Images and Labels with raycastTarget, and Buttons, Sliders and TextInputs themselves.
// The click goes to the nearest control (Button, Slider, TextInput) on the target or above it; a
// target with no control above it swallows the click.
class UiRaycaster {
public:
    // The topmost target's object at the point, or null.
    static GameObject* TopTargetAt(const Scene& scene, Vector2 referencePoint);
    // The control the click would reach (Button, Slider or TextInput), or null when swallowed.
    static Component* ReceiverAt(const Scene& scene, Vector2 referencePoint);
    // Covered at its centre (the click there reaches something else), or not visible there.
    static bool IsBlocked(const Button& button);
    // Delivers a click: presses the button, sets the slider (and starts dragging it), focuses the
    // field; returns the receiver.
    static Component* DispatchClick(Scene& scene, Vector2 referencePoint);
    // Sets the slider's value from a pointer at the point (its x along the thumb's travel).
    static void DragSlider(Slider& slider, Vector2 referencePoint);
};

}  // namespace propwash::platform
